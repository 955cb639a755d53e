/*
 * Checks the text form of a design in both directions: designFileText writes it, parseDesignFile
 * reads it back. The text is a count n, n + 1 direction signs, six numbers for each surface and
 * four for the aperture and field. The writing tests compare whole texts, so blanks and line ends
 * count too. The reading tests cover a round trip, loose formatting, rounding and refusals. The
 * reader takes a design that supplies the entries the text does not hold, and gives an empty
 * result when it refuses.
 */
#include "design/design_file.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <string>

#include "tests/unit/design_command_fixture.h"
#include "tests/support/design_builder.h"

namespace {

// Surfaces count from 1, and surface(i) is the entry surfaces[i]. The reference lets the tests
// assign fields directly, which leaves the derived ones as they were until a derive function runs.
Surface& surface(OpticalDesign& d, int i) { return d.surface(i); }

// New just after start-up, with the given answers for every question.
OpticalDesign designFromNew(const std::string& answers) {
    // The script has to answer each question, as a bare <Enter> or a value. The design is returned
    // by value because the run that owns it ends with this function.
    DesignCommandRun run;
    run.run(runNewCommand, answers);
    return run.design();
}

// The answers run through radius and conic constant of each surface, both tilts, the separation,
// the field angle and the aperture. The file holds half the aperture, so 6 is written as 3. A
// positive number has a blank where a negative one has its minus.
TEST(DesignFileText, TwoSurfaceExampleByteForByte) {
    // Radius 48 sphere, flat focal plane 24 behind it, aperture 6, no field.
    const OpticalDesign d = designFromNew("2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>");
    EXPECT_EQ(designFileText(d),
              " 2 \r\n"
              "-1 , 1 ,-1 \r\n"
              " 48 , 1 , 0 , 24 , 0 , 1 \r\n"
              " 0 , 1 , 0 , 0 , 0 , 1 \r\n"
              " 3 , 0 , 0 , 1 \r\n");
}

// One surface has no space behind it, so New asks for no separation and five answers follow the
// count. The signs end in -1 as with two surfaces and alternate backwards from there, so the line
// starts with 1 here.
TEST(DesignFileText, FocalPlaneOnlyExampleByteForByte) {
    const OpticalDesign d = designFromNew("1<Enter><Enter><Enter><Enter><Enter><Enter>");
    EXPECT_EQ(designFileText(d),
              " 1 \r\n"
              " 1 ,-1 \r\n"
              " 0 , 1 , 0 , 0 , 0 , 1 \r\n"
              " 0 , 0 , 0 , 1 \r\n");
}

TEST(DesignFileText, SixteenDigitsAndSignsOfEveryValue) {
    OpticalDesign d;
    // The reset comes first because it sets up the count and the direction signs, which the text
    // needs.
    resetForNewDesign(d, 2);
    surface(d, 1).radius = 48.1;
    surface(d, 1).tiltDeg = 0.25;
    surface(d, 1).separation = 1e-17;
    // The derive calls follow the assignments because they compute from the entered values: the
    // tilt of .25 degrees gives the sine 4.363309284745225E-3, and the aperture 6.1 gives 3.05.
    deriveRadius(d, 1);
    deriveTilt(d, 1);
    deriveSeparation(d, 1);
    d.fieldAngleDeg = -0.5;
    d.aperture = 6.1;
    deriveField(d);
    deriveAperture(d);
    // The conic factors and the second tilt cosine are stored directly, since no derive call here
    // fills them.
    surface(d, 1).conicFactor = 2;
    surface(d, 2).conicFactor = 1;
    surface(d, 2).tiltCos = 1;
    const std::string text = designFileText(d);
    // Sines below .01 need a 17th decimal place and take the scientific form.
    EXPECT_EQ(text,
              " 2 \r\n-1 , 1 ,-1 \r\n"
              " 48.1 , 2 , .25 , 1E-17 , 4.363309284745225E-3 , .9999904807207345 \r\n"
              " 0 , 1 , 0 , 0 , 0 , 1 \r\n"
              " 3.05 ,-.5 ,-8.726535498371242E-3 , .9999619230641713 \r\n");
}

TEST(DesignFileParse, RoundTripKeepsTheDesign) {
    // The first entry only fills index 0, so that radii[i] belongs to surface i.
    const double radii[] = {0, 48.1, -20.123456789012345, 1e-9, 123456.7};
    std::vector<SurfaceValues> surfaces;
    for (int i = 1; i <= 4; ++i) surfaces.push_back({radii[i], 0.35 * i, (i == 2) ? 0 : 3.3 / i, 24.0 / 7 * i});
    OpticalDesign d;
    buildDesign(d, surfaces, 6.1, 0.25);

    OpticalDesign before;
    // The text covers signs 1 to 5 and surfaces 1 to 4, so sign 0 and surface 7 lie outside it; 5
    // and 77 are marks that would show an overwrite.
    before.mediumSign[0] = 5;  // entries the file does not hold keep their values
    surface(before, 7).radius = 77;
    const auto loaded = parseDesignFile(designFileText(d), before);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->surfaceCount, 4);
    EXPECT_EQ(loaded->mediumSign[0], 5);
    EXPECT_EQ(loaded->surfaces[7].radius, 77);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(loaded->mediumSignAt(i), d.mediumSignAt(i));
    for (int i = 1; i <= 4; ++i) {
        const Surface& a = surface(d, i);
        const Surface& b = loaded->surface(i);
        // The text keeps 16 significant digits and -20.123456789012345 has 17, so the last place
        // may change. The bound scales with the radius because the radii run from 1e-9 to
        // 123456.7.
        EXPECT_NEAR(b.radius, a.radius, std::fabs(a.radius) * 1e-15) << i;
        EXPECT_NEAR(b.conicConstant, a.conicConstant, 1e-15) << i;
        EXPECT_NEAR(b.tiltDeg, a.tiltDeg, 1e-15) << i;
        EXPECT_NEAR(b.tiltSin, a.tiltSin, 1e-16) << i;
        EXPECT_NEAR(b.tiltCos, a.tiltCos, 1e-16) << i;
        // The display copies are single precision, too coarse to show a change in the sixteenth
        // digit of these values, so they are compared exactly.
        EXPECT_EQ(b.radiusDisplay, a.radiusDisplay) << i;
        EXPECT_EQ(b.conicConstantDisplay, a.conicConstantDisplay) << i;
        EXPECT_EQ(b.tiltDegDisplay, a.tiltDegDisplay) << i;
        EXPECT_EQ(b.separationDisplay, a.separationDisplay) << i;
        // Only flat against curved is compared, as the curvature inherits the rounding of the
        // radius.
        EXPECT_EQ(b.curvature == 0, a.curvature == 0) << i;
    }
    // Four surfaces have three spaces between them, so the loop stops at 3.
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(loaded->surface(i).separation, surface(d, i).separation, 1e-14);
    // The file holds 3.05, and doubling a binary number is exact, so the aperture returns as 6.1
    // without a tolerance.
    EXPECT_EQ(loaded->aperture, 6.1);
    EXPECT_EQ(loaded->apertureDisplay, 6.1f);
    EXPECT_EQ(loaded->fieldAngleDeg, 0.25);
    EXPECT_EQ(loaded->fieldSin, d.fieldSin);
    // Values of 16 significant digits or fewer come back exactly.
    EXPECT_EQ(loaded->surfaces[1].radius, 48.1);
    // The text of a loaded design is the text it was loaded from.
    EXPECT_EQ(designFileText(*loaded), designFileText(d));
}

TEST(DesignFileParse, ReadsTheStreamOfNumbersLeniently) {
    // Blanks, tabs, a point first, exponents, LF-only line ends, "+" signs and
    // extra text after the last number.
    const std::string text =
        "\t2\r\n"
        "-1,\t1 , -1\n"
        "  48.5 ,  .5,1.5E-8,2.4e+1, 0 ,1\r\n"
        "-0.0,1,+0,0,0,1\r\n"
        "3,\t0,0,1\r\n"
        "this is not a number, and it is never read";
    const auto d = parseDesignFile(text, OpticalDesign{});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->surfaceCount, 2);
    EXPECT_EQ(d->mediumSign[1], -1);
    // Two surfaces have three signs, stored at 1 to 3, so this is the last one.
    EXPECT_EQ(d->mediumSign[3], -1);
    EXPECT_EQ(d->surfaces[1].signedRadius, 48.5);
    EXPECT_EQ(d->surfaces[1].conicFactor, 0.5);
    EXPECT_EQ(d->surfaces[1].conicConstant, 0.5);
    EXPECT_EQ(d->surfaces[1].tiltDeg, 1.5e-8);
    // The file holds the signed form. After a surface of sign -1 it equals the entered separation,
    // as here; after one of sign +1 the two are opposite.
    EXPECT_EQ(d->surfaces[1].signedSeparation, 24);
    EXPECT_EQ(d->surfaces[1].separation, 24);
    EXPECT_EQ(d->surfaces[1].radius, 48.5);
    EXPECT_EQ(d->semiAperture, 3);
    EXPECT_EQ(d->aperture, 6);
}

TEST(DesignFileParse, NumbersAreCorrectlyRounded) {
    // Halfway between two doubles beyond 2^53, and a text longer than 17 digits.
    const auto d = parseDesignFile(
        " 1 \r\n 1 ,-1 \r\n 9007199254740993 , 0.1000000000000000055511151231257827 , 0 , 0 , 0 , 1 \r\n"
        " 2.2250738585072011e-308 , 0 , 0 , 1 \r\n",
        OpticalDesign{});
    ASSERT_TRUE(d);
    // 9007199254740993 is 2^53 + 1, midway between the doubles 2^53 and 2^53 + 2.
    EXPECT_EQ(d->surfaces[1].signedRadius, 9007199254740992.0);  // ties to even
    EXPECT_EQ(d->surfaces[1].conicFactor, 0.1);
    // This value lies just below the smallest normal double, and has to be read as it is rather
    // than refused or turned into 0.
    EXPECT_EQ(d->semiAperture, 2.2250738585072011e-308);
}

TEST(DesignFileParse, CountRoundsHalvesToEven) {
    // The reader takes a stream of numbers, so one tail serves both counts. With the "-1," in
    // front it gives the three signs of two surfaces, without it the two signs of one; numbers
    // left over are not read.
    const std::string rest = "1,-1\r\n0,1,0,0,0,1\r\n0,1,0,0,0,1\r\n0,1,0,0,0,1\r\n0,0,0,1\r\n";
    EXPECT_EQ(parseDesignFile("2.5\r\n-1," + rest, OpticalDesign{})->surfaceCount, 2);
    EXPECT_EQ(parseDesignFile("1.5\r\n-1," + rest, OpticalDesign{})->surfaceCount, 2);
    EXPECT_EQ(parseDesignFile(".6\r\n" + rest, OpticalDesign{})->surfaceCount, 1);
}

// A refused text says on which line and what is wrong: the value the reader
// was taking, or, for a text that ends early, the first line that does not
// hold the numbers that Save writes there.
TEST(DesignFileParse, RefusesWhatIsNotADesignAndSaysWhereAndWhy) {
    const std::string good = " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n";
    // The unchanged text has to be accepted first, so that the refusals below come from what each
    // case alters. Its first line is five characters long, which is why substr(5) leaves
    // everything but the count.
    ASSERT_TRUE(parseDesignFile(good, OpticalDesign{}));
    const std::string eighteenOnlyCount = " 18 \r\n 1 , 1 \r\n";
    struct Case {
        const char* why;
        std::string text;
        int line;
        std::string what;
    };
    const Case cases[] = {
        {"empty", "", 1, "expected 1 number, found 0"},
        {"ends before the last number", good.substr(0, good.size() - 5), 4, "expected 4 numbers, found 3"},
        {"ends inside the surfaces", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 \r\n", 3, "expected 6 numbers, found 3"},
        {"a short surface line", " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n", 3,
         "expected 6 numbers, found 4"},
        {"a number too many", " 1 \r\n 1 ,-1 , 1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 \r\n", 2, "expected 2 numbers, found 3"},
        {"a count past the storage", eighteenOnlyCount, 2, "expected 19 numbers, found 2"},
        {"count 0", " 0 \r\n" + good.substr(5), 1, "the surface count must be 1 to 18 when rounded, not 0"},
        {"count 0.5 rounds to 0", " .5 \r\n" + good.substr(5), 1, "the surface count must be 1 to 18 when rounded, not .5"},
        {"count 19", " 19 \r\n" + good.substr(5), 1, "the surface count must be 1 to 18 when rounded, not 19"},
        {"count 18.5 rounds to 18 and the signs run into the surfaces", " 18.5 \r\n" + good.substr(5), 3,
         "direction sign 3 must be 1 or -1, not 0"},
        {"negative count", "-3 \r\n" + good.substr(5), 1, "the surface count must be 1 to 18 when rounded, not -3"},
        {"huge count", " 1E+300 \r\n" + good.substr(5), 1, "the surface count must be 1 to 18 when rounded, not 1E+300"},
        {"a word", " 1 \r\n 1 ,-1 \r\n 0 , one , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the conic factor of surface 1 is not a number: one"},
        {"a word after lone CRs", " 1 \r 1 ,-1 \r 0 , 1 , one , 0 , 0 , 1 \r 0 , 0 , 0 , 1 \r", 3,
         "the tilt of surface 1 is not a number: one"},
        {"a word after LFs", " 1 \n 1 ,-1 \n 0 , 1 , 0 , 0 , 0 , 1 \n 0 , 0 , 0 , one \n", 4,
         "the field cosine is not a number: one"},
        {"trailing letters", " 1 \r\n 1 ,-1 \r\n 0 , 1x , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the conic factor of surface 1 is not a number: 1x"},
        {"two points", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 1.2.3 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the separation of surface 1 is not a number: 1.2.3"},
        {"an empty item", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 ,, 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the tilt sine of surface 1 is empty"},
        {"a lone point", " 1 \r\n 1 ,. \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 2,
         "direction sign 2 is not a number: ."},
        {"an exponent without digits", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1E+ \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the tilt cosine of surface 1 is not a number: 1E+"},
        {"infinity", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n inf , 0 , 0 , 1 \r\n", 4,
         "the semi-aperture is not a number: inf"},
        {"a long item, shortened", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 0 , \x01" + std::string(30, 'x') + " , 0 , 1 \r\n",
         4, "the field angle is not a number: ?xxxxxxxxxxxxxxxxxxx..."},
        {"beyond double", " 1 \r\n 1 ,-1 \r\n 1E+999 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the radius of surface 1 is too large: 1E+999"},
        {"radius copy infinite", " 1 \r\n 1 ,-1 \r\n 1E+39 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the radius of surface 1 is too large: 1E+39"},
        {"conic copy infinite", " 1 \r\n 1 ,-1 \r\n 0 , 4E+38 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the conic factor of surface 1 is too large: 4E+38"},
        {"tilt copy infinite", " 1 \r\n 1 ,-1 \r\n 0 , 1 , -5E+38 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the tilt of surface 1 is too large: -5E+38"},
        {"a sign that would make the separation infinite", " 1 \r\n 1E+300 ,-1 \r\n 0 , 1 , 0 , 1E+300 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n",
         2, "direction sign 1 must be 1 or -1, not 1E+300"},
        {"separation copy infinite", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 1E+39 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n", 3,
         "the separation of surface 1 is too large: 1E+39"},
        {"aperture copy infinite", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 2E+38 , 0 , 0 , 1 \r\n", 4,
         "the semi-aperture is too large: 2E+38"},
        {"field copy infinite", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 4E+38 , 0 , 1 \r\n", 4,
         "the field angle is too large: 4E+38"},
    };
    for (const Case& c : cases) {
        // A new problem for each case keeps the line and reason of an earlier refusal from passing
        // for this one.
        DesignFileProblem problem;
        EXPECT_FALSE(parseDesignFile(c.text, OpticalDesign{}, &problem)) << c.why;
        EXPECT_EQ(problem.line, c.line) << c.why;
        EXPECT_EQ(problem.what, c.what) << c.why;
        EXPECT_FALSE(parseDesignFile(c.text, OpticalDesign{})) << c.why << ": refused also when nobody asks why";
    }
}

}  // namespace
