/*
 * Drives the New, Enter and initial ray commands with scripted keys and checks both the screen and
 * the resulting design. A script answers the questions in a fixed order: the surface count for
 * New, then radius and conic per surface, the tilts, the distances, and finally field angle and
 * aperture. Shot markers inside a script keep a named copy of the screen at that moment, which is
 * compared row by row after the run. Scripts must supply one Enter per question, so the loops that
 * build them follow the surface count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/optical_design.h"
#include "tests/unit/design_command_fixture.h"

namespace {

// The padding is part of the title. It makes the three titles equally long, 66 columns from column
// 7 to 72, and the colour checks cover that whole length, blanks included.
const std::string RADIUS_TITLE = "              ENTER RADII   Concave (+)   Convex (-)              ";
const std::string TILT_TITLE = "         ENTER TILT for each element.  Clockwise-positive         ";
const std::string DISTANCE_TITLE = "                 ENTER DISTANCES between elements                 ";

Surface& surface(OpticalDesign& d, int i) { return d.surface(i); }

// New with three surfaces, a snapshot of each screen before its last Return.
const char* THREE_SURFACES =
    "3<Enter>"
    "48<Enter>1<Enter>"        // surface 1: radius, conic
    "-20<Enter><Enter>"        // surface 2
    "<Enter><shot radius><Enter>"  // focal plane
    "<Enter><Enter>5<shot tilt><Enter>"
    "24<Enter>12<shot distance><Enter>"
    ".5<Enter>6<shot ray><Enter>";

TEST(EntryScreens, ThreeSurfaceDesignRowsAndColumns) {
    DesignCommandRun run;
    // The script for three surfaces answers one count, six radius and conic questions, three
    // tilts, two distances and two ray questions.
    EXPECT_EQ(run.run(runNewCommand, THREE_SURFACES), MenuReturn::Text);

    const PcDisplay& radius = run.shot("radius");
    // A surface takes three rows: the current value on row 3i, the prompt on row 3i + 1 and a
    // blank row. Surface 2 therefore uses rows 6 and 7. The values read 0 although 48 was typed,
    // because they were written before the answer.
    expectRows(radius, {
                           {1, rowWith({{7, RADIUS_TITLE}})},
                           {3, rowWith({{31, " 0 "}, {65, " 0 "}})},
                           {4, rowWith({{1, "      Surface # 1    Radius ? 48"}, {51, "Conic Const. ? 1"}})},
                           {6, rowWith({{31, " 0 "}, {65, " 0 "}})},
                           {7, rowWith({{1, "      Surface # 2    Radius ? -20"}, {51, "Conic Const. ? "}})},
                           {9, rowWith({{31, " 0 "}, {65, " 0 "}})},
                           {10, rowWith({{1, "       Focal  Plane  Radius ? "}, {51, "Conic Const. ? "}})},
                       });
    expectBlankRows(radius, 11, 25);
    expectColours(radius, 1, 7, RADIUS_TITLE.size(), 0, 7);
    expectColours(radius, 3, 1, 80, 7, 0);

    const PcDisplay& tilt = run.shot("tilt");
    // Row 4 is spelled out in full, 28 characters of prompt and 52 blanks, which makes the 80
    // columns of a row.
    expectRows(tilt, {
                         {1, rowWith({{7, TILT_TITLE}})},
                         {3, rowWith({{29, " 0 "}})},
                         {4, "      Surface # 1    Tilt ? " + std::string(52, ' ')},
                         {6, rowWith({{29, " 0 "}})},
                         {7, rowWith({{1, "      Surface # 2    Tilt ? "}})},
                         {9, rowWith({{29, " 0 "}})},
                         {10, rowWith({{1, "       Focal  Plane  Tilt ? 5"}})},
                     });
    expectColours(tilt, 1, 7, TILT_TITLE.size(), 0, 7);

    const PcDisplay& distance = run.shot("distance");
    // Three surfaces have two spaces between them. The last one leads to the focal plane and so
    // carries the back focal label instead of a number.
    expectRows(distance, {
                             {1, rowWith({{7, DISTANCE_TITLE}})},
                             {3, rowWith({{30, " 0 "}})},
                             {4, rowWith({{1, "      Space # 1    Distance ? 24"}})},
                             {6, rowWith({{30, " 0 "}})},
                             {7, rowWith({{1, "      Back  Focal  Distance ? 12"}})},
                         });
    expectBlankRows(distance, 8, 25);

    const PcDisplay& ray = run.shot("ray");
    expectRows(ray, {
                        {1, rowWith({{1, "                                INITIAL RAY"}})},
                        {3, rowWith({{1, "      Enter the semi-angle of the field of interest. (in degrees)"}})},
                        {4, rowWith({{1, "               (Zero) will trace the field center only."}})},
                        {6, rowWith({{20, " 0 "}})},
                        {7, rowWith({{1, "      Field angle ? .5"}})},
                        {10, rowWith({{1, "      What is the diameter of the entrance pupil ?"}})},
                        {11, rowWith({{1, "                  (Telescope aperture)"}})},
                        {13, rowWith({{17, " 0 "}})},
                        {14, rowWith({{1, "      Aperture ? 6"}})},
                    });
    for (int row : {2, 5, 8, 9, 12}) expectBlankRows(ray, row, row);
    expectColours(ray, 1, 1, 80, 7, 0);

    OpticalDesign& d = run.design();
    EXPECT_EQ(d.surfaceCount, 3);
    EXPECT_EQ(d.designName, "NEW DESIGN");
    EXPECT_TRUE(d.designLoaded);
    // Signs for three surfaces: +1, -1, +1.
    EXPECT_EQ(surface(d, 1).signedRadius, -48);
    // The typed conic constant 1 gives 1 - 1 = 0, while the empty answer for surface 2 keeps 0 and
    // gives 1.
    EXPECT_EQ(surface(d, 1).conicFactor, 0);
    EXPECT_EQ(surface(d, 1).curvature, -1.0 / 48);
    EXPECT_EQ(surface(d, 2).signedRadius, -20);
    EXPECT_EQ(surface(d, 2).conicFactor, 1);
    EXPECT_EQ(surface(d, 3).curvature, 0);
    EXPECT_EQ(surface(d, 3).tiltSin, std::sin(5 / 57.2957795131));
    // The same sign rule serves radii and distances: space 1 has sign +1 and turns 24 into -24,
    // space 2 has -1 and keeps 12 positive.
    EXPECT_EQ(surface(d, 1).signedSeparation, -24);
    EXPECT_EQ(surface(d, 2).signedSeparation, 12);
    EXPECT_EQ(d.fieldSin, std::sin(0.5 / 57.2957795131));
    EXPECT_EQ(d.semiAperture, 3);
    EXPECT_EQ(run.beeps(), 0);
}

TEST(EntryScreens, EnterWithEmptyAnswersKeepsValuesAndRederives) {
    DesignCommandRun run;
    run.run(runNewCommand, THREE_SURFACES);
    OpticalDesign& d = run.design();
    // Spoil every derived value; Enter answered with empty lines must rebuild them.
    for (int i = 1; i <= 3; ++i) {
        Surface& s = surface(d, i);
        // 99 matches none of the expected results, so a derived field that Enter skips would fail
        // the comparisons below. The entered values are left as they were, since they are the
        // source for the rebuild.
        s.signedRadius = s.curvature = s.conicFactor = s.tiltSin = s.tiltCos = s.signedSeparation = 99;
        s.radiusDisplay = s.conicConstantDisplay = s.tiltDegDisplay = s.separationDisplay = 99;
    }
    d.fieldSin = d.fieldCos = d.semiAperture = 99;
    // Focus leaves a back focal distance with more than 7 digits.
    surface(d, 2).separation = 12.345678901234567;

    std::string keys = "<shot radius>";
    // Thirteen questions follow: answers 0 to 5 are radii and conics, 6 to 8 tilts, 9 and 10
    // distances, 11 and 12 the ray. Index 10 is thus the back focal distance, and the picture is
    // taken before it is answered.
    for (int i = 0; i < 6 + 3 + 2 + 2; ++i) keys += (i == 10 ? "<shot distance><Enter>" : "<Enter>");
    EXPECT_EQ(run.run(runEnterCommand, keys), MenuReturn::Text);

    EXPECT_EQ(surface(d, 1).radius, 48);
    EXPECT_EQ(surface(d, 1).signedRadius, -48);
    EXPECT_EQ(surface(d, 1).curvature, -1.0 / 48);
    EXPECT_EQ(surface(d, 1).conicFactor, 0);
    EXPECT_EQ(surface(d, 1).radiusDisplay, 48);
    EXPECT_EQ(surface(d, 3).tiltCos, std::cos(5 / 57.2957795131));
    EXPECT_EQ(surface(d, 1).tiltSin, 0);
    EXPECT_EQ(surface(d, 1).tiltCos, 1);
    // The full double survives an empty answer. Reading the shown text back would have cut it to
    // 16 digits and changed the value.
    EXPECT_EQ(surface(d, 2).signedSeparation, 12.345678901234567);
    EXPECT_EQ(surface(d, 2).separationDisplay, 12.345678901234567f);
    EXPECT_EQ(d.fieldCos, std::cos(0.5 / 57.2957795131));
    EXPECT_EQ(d.semiAperture, 3);
    // The radius screen shows the display copies at 7 digits, the distances the doubles at 16.
    expectRows(run.shot("radius"), {{1, rowWith({{7, RADIUS_TITLE}})}});
    // Sixteen digits give 12.34567890123457, whereas the single-precision copy at 7 digits would
    // have read 12.34568.
    expectRows(run.shot("distance"), {{6, rowWith({{30, " 12.34567890123457 "}})}});
}

TEST(EntryScreens, RadiusScreenShowsCurrentValues) {
    DesignCommandRun run;
    run.run(runNewCommand, THREE_SURFACES);
    // Enter asks for no count, so five empty answers lead straight to the conic constant of the
    // focal plane. The picture there has the values of all three surfaces on it.
    run.run(runEnterCommand, "<Enter><Enter><Enter><Enter><Enter><shot radius><Enter>"
                                 "<Enter><Enter><Enter><Enter><Enter><Enter><Enter>");
    const PcDisplay& radius = run.shot("radius");
    // A negative number has its minus sign in the column where a positive one has a blank, so both
    // start at column 31.
    expectRows(radius, {
                           {3, rowWith({{31, " 48 "}, {65, " 1 "}})},
                           {6, rowWith({{31, "-20 "}, {65, " 0 "}})},
                       });
}

TEST(EntryScreens, CountOfOneHasNoDistanceScreen) {
    DesignCommandRun run;
    // A single surface is the focal plane itself. It gets a radius, a conic and a tilt, and with
    // no space before it the script goes on directly to the two ray questions.
    EXPECT_EQ(run.run(runNewCommand, "1<Enter>2<Enter><shot radius><Enter><shot tilt><Enter><shot ray><Enter><Enter>"),
              MenuReturn::Text);
    expectRows(run.shot("radius"), {
                                       {3, rowWith({{31, " 0 "}, {65, " 0 "}})},
                                       {4, rowWith({{1, "       Focal  Plane  Radius ? 2"}, {51, "Conic Const. ? "}})},
                                   });
    expectBlankRows(run.shot("radius"), 5, 25);
    expectRows(run.shot("tilt"), {{1, rowWith({{7, TILT_TITLE}})}, {4, rowWith({{1, "       Focal  Plane  Tilt ? "}})}});
    expectBlankRows(run.shot("tilt"), 5, 25);
    // The next question after the tilt is the field angle, not a distance.
    expectRows(run.shot("ray"), {{7, rowWith({{1, "      Field angle ? "}})}});
    EXPECT_EQ(surface(run.design(), 1).signedRadius, -2);  // mediumSign[1] is +1
}

TEST(EntryScreens, CountPromptRefusesAndCancels) {
    DesignCommandRun run;
    run.run(runNewCommand, THREE_SURFACES);
    // This has to be a copy, because run.design() refers to the design that the next command works
    // on.
    const OpticalDesign before = run.design();
    // 0, 19, a huge count, a lone point and a lone minus sign are refused.
    EXPECT_EQ(run.run(runNewCommand, "0<Enter>19<Enter>99999<Enter>.<Enter>-<Enter><shot count><Enter>"), MenuReturn::Text);
    EXPECT_EQ(run.design().surfaceCount, 3);
    EXPECT_EQ(run.design().designName, before.designName);
    EXPECT_EQ(run.design().surfaces[1].radius, 48);
    // Unchanged signs show that a refused or cancelled count leaves before the reset, which would
    // have assigned them anew.
    EXPECT_EQ(run.design().mediumSign, before.mediumSign);
    // The prompt starts on row 23 and is written again on the row after each
    // refused answer, scrolling the screen.
    const std::string prompt = "   How many surfaces (count the focal plane)? ";
    // Six prompts were written, the first on row 23 and the last on row 24. The four that came
    // after row 24 was reached pushed the first one up to row 19.
    expectRows(run.shot("count"), {
                                      {19, rowWith({{1, prompt + "0"}})},
                                      {20, rowWith({{1, prompt + "19"}})},
                                      {23, rowWith({{1, prompt + "-"}})},
                                      {24, rowWith({{1, prompt}})},
                                  });
    // A bad count just brings the prompt back without a sound, unlike a bad number on the entry
    // screens, which beeps.
    EXPECT_EQ(run.beeps(), 0);
}

TEST(EntryScreens, CountRoundsHalvesToEven) {
    // The range 1 to 18 applies to the rounded count: 18.4 is accepted as 18 and .6 as 1, though
    // both lie outside it as typed.
    for (auto [typed, count] : {std::pair{"2.5", 2}, {"3.5", 4}, {"18.4", 18}, {".6", 1}}) {
        DesignCommandRun run;
        std::string keys = std::string(typed) + "<Enter>";
        // Empty answers for every question of the design that follows.
        for (int i = 0; i < 2 * count + count + (count - 1) + 2; ++i) keys += "<Enter>";
        run.run(runNewCommand, keys);
        EXPECT_EQ(run.design().surfaceCount, count) << typed;
    }
}

TEST(EntryScreens, RefusedAnswerAndTooLargeValue) {
    DesignCommandRun run;
    // Surface 1's radius: a letter, then a number beyond single precision, then 7.
    const std::string huge = "1" + std::string(39, '0');
    run.run(runNewCommand, "2<Enter>x<Enter>" + huge + "<Enter>7<Enter><shot radius><Enter>"
                               "<Enter><Enter><Enter><Enter><Enter><Enter><Enter>");
    // A refusal takes two rows, the message and a fresh question mark, and the radius is asked
    // again before the conic. With two refusals the accepted 7 stands on row 8, four rows below
    // the first prompt.
    expectRows(run.shot("radius"), {
                                       {3, rowWith({{31, " 0 "}, {65, " 0 "}})},
                                       {4, rowWith({{1, "      Surface # 1    Radius ? x"}, {51, "Conic Const. ? "}})},
                                       {5, rowWith({{1, "invalid entry !"}})},
                                       {6, rowWith({{1, "? " + huge}})},
                                       {7, rowWith({{1, "invalid entry !"}})},
                                       {8, rowWith({{1, "? 7"}})},
                                   });
    EXPECT_EQ(run.beeps(), 2);
    EXPECT_EQ(surface(run.design(), 1).radius, 7);
    EXPECT_TRUE(std::isfinite(surface(run.design(), 1).radiusDisplay));
}

TEST(EntryScreens, LargeDesignPagesTheRadiusScreen) {
    DesignCommandRun run;
    std::string keys = "9<Enter>";
    // A page holds seven surfaces, the seventh on rows 21 and 22. Surface 8 begins a new page with
    // the title and row 3.
    for (int i = 1; i <= 9; ++i) {
        keys += std::to_string(i * 10) + "<Enter>";
        keys += (i == 8) ? "<shot page2><Enter>" : "<Enter>";
        // The text <Enter> is 7 characters long, so this cuts the conic answer just added for
        // surface 7 and puts it back behind a shot marker. The first page is then captured
        // complete, before surface 8 clears it.
        if (i == 7) keys = keys.substr(0, keys.size() - 7) + "<shot page1><Enter>";
    }
    for (int i = 0; i < 9 + 8 + 2; ++i) keys += "<Enter>";
    run.run(runNewCommand, keys);
    expectRows(run.shot("page1"), {
                                      {1, rowWith({{7, RADIUS_TITLE}})},
                                      {21, rowWith({{31, " 0 "}, {65, " 0 "}})},
                                      {22, rowWith({{1, "      Surface # 7    Radius ? 70"}, {51, "Conic Const. ? "}})},
                                  });
    expectRows(run.shot("page2"), {
                                      {1, rowWith({{7, RADIUS_TITLE}})},
                                      {3, rowWith({{31, " 0 "}, {65, " 0 "}})},
                                      {4, rowWith({{1, "      Surface # 8    Radius ? 80"}, {51, "Conic Const. ? "}})},
                                  });
    expectBlankRows(run.shot("page2"), 5, 25);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(surface(run.design(), i).radius, i * 10);
}

TEST(EntryScreens, TiltScreenScrollsForLargeDesigns) {
    DesignCommandRun run;
    std::string keys = "18<Enter>";
    // 18 surfaces have 36 radius and conic answers to get past before the first tilt question.
    for (int i = 0; i < 36; ++i) keys += "<Enter>";
    for (int i = 1; i <= 18; ++i) keys += (i == 18 ? "3<shot tilt><Enter>" : "<Enter>");
    for (int i = 0; i < 17 + 2; ++i) keys += "<Enter>";
    run.run(runNewCommand, keys);
    // 18 surfaces take 54 rows: the title has scrolled away, the last prompt is on row 24.
    expectRows(run.shot("tilt"), {
                                     {23, rowWith({{29, " 0 "}})},
                                     {24, rowWith({{1, "       Focal  Plane  Tilt ? 3"}})},
                                     {21, rowWith({{1, "      Surface # 17    Tilt ? "}})},
                                 });
    EXPECT_EQ(surface(run.design(), 18).tiltDeg, 3);
}

}  // namespace

namespace {

TEST(InitialRayScreen, EmptyAnswersRecomputeFromTheKeptValues) {
    DesignCommandRun run;
    OpticalDesign& d = run.design();
    // As a Load leaves it: a stored sine and cosine that disagree with the angle.
    d.fieldAngleDeg = 0.5;
    // The display copies are set along with the doubles, as a Load would have them, so the design
    // starts out consistent except for the spoiled sine, cosine and half aperture.
    d.fieldAngleDegDisplay = 0.5f;
    d.fieldSin = 0.25;
    d.fieldCos = 0.75;
    d.aperture = 6.1;
    d.apertureDisplay = 6.1f;
    d.semiAperture = 1;
    run.state().menuSelection = 6;
    // Starting in graphics mode shows that the screen switches to text by itself before it writes.
    ASSERT_TRUE(run.state().display.setMode(9));
    EXPECT_EQ(run.run(runInitialRayScreen, "<Enter><shot ray><Enter>"), MenuReturn::Text);
    EXPECT_FALSE(run.display().inGraphicsMode());
    expectRows(run.shot("ray"), {{6, rowWith({{20, " .5 "}})}, {13, rowWith({{17, " 6.1 "}})}});
    EXPECT_EQ(d.fieldSin, std::sin(0.5 / 57.2957795131));
    EXPECT_EQ(d.fieldCos, std::cos(0.5 / 57.2957795131));
    EXPECT_EQ(d.semiAperture, 3.05);
    // The selection of the calling menu has to survive the screen.
    EXPECT_EQ(run.state().menuSelection, 6);
}

TEST(InitialRayScreen, NegativeAndZeroValuesAreTaken) {
    DesignCommandRun run;
    // A typed 0 is a value, not the same as an empty answer, and a negative angle is taken with
    // its sign. Neither is refused, hence no beep.
    run.run(runInitialRayScreen, "-1<Enter>0<Enter>");
    EXPECT_EQ(run.design().fieldAngleDeg, -1);
    EXPECT_EQ(run.design().fieldSin, std::sin(-1 / 57.2957795131));
    EXPECT_EQ(run.design().semiAperture, 0);
    EXPECT_EQ(run.beeps(), 0);
}

}  // namespace
