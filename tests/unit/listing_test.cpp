/*
 * Runs the display command on designs built in memory and compares the text screen with the
 * expected rows, column by column and in part by colour. makeDesign fills a design from a formula,
 * the run object executes the command on its own program state, and the row helpers then read the
 * display it leaves. A change to that formula changes the numbers expected in every test here. The
 * cases cover the usual layout, a design with one surface, the fullest screens and a start from
 * graphics mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/optical_design.h"
#include "tests/unit/design_command_fixture.h"
#include "tests/support/design_builder.h"

namespace {

const std::string HEADER = "Surface #      Radius        CC            Tilt          Separation";

// A design set through the model operations, as the entry screens leave it.
void makeDesign(OpticalDesign& d, int count) {
    std::vector<SurfaceValues> surfaces;
    // Even surfaces get the radius -20i and odd ones 48i, so the first three are 48, -40 and 144.
    // The separations are 24/i. Only surface 1 has a conic constant and only the last one a tilt,
    // so a value shown in the wrong row or column stands out.
    for (int i = 1; i <= count; ++i)
        surfaces.push_back({(i % 2 == 0) ? -20.0 * i : 48.0 * i, (i == 1) ? 1.0 : 0.0, (i == count) ? 5.0 : 0.0, 24.0 / i});
    buildDesign(d, surfaces, 6, 0.5);
}

TEST(DesignListing, ThreeSurfacesColumnsAndColours) {
    DesignCommandRun run;
    makeDesign(run.design(), 3);
    run.design().surfaces[2].separation = 12.345678901234567;  // more digits than the copy holds
    // Has to follow the direct assignment, since it brings the values derived from the separation
    // up to date. The listing then shows 12.34568.
    deriveSeparation(run.design(), 2);
    EXPECT_EQ(run.run(runDisplayCommand, ""), MenuReturn::Text);
    const PcDisplay& d = run.display();
    expectRows(d, {
                      {1, rowWith({{1, " NEW DESIGN "}})},
                      {3, rowWith({{1, HEADER}})},
                      {4, rowWith({{8, " 1 "}, {15, " 48 "}, {29, " 1 "}, {43, " 0 "}, {57, " 24 "}})},
                      {5, rowWith({{8, " 2 "}, {15, "-40 "}, {29, " 0 "}, {43, " 0 "}, {57, " 12.34568 "}})},
                      {6, rowWith({{8, " 3 "}, {15, " 144 "}, {29, " 0 "}, {43, " 5 "}})},
                      {8, rowWith({{1, "Aperture 6 inches     Field semi-angle .5 degrees"}})},
                  });
    expectBlankRows(d, 2, 2);
    expectBlankRows(d, 7, 7);
    expectBlankRows(d, 9, 25);
    // The name with a blank on each side is 12 columns wide and stands in black on grey. The other
    // 68 columns of the row keep the normal colours.
    expectColours(d, 1, 1, 12, 0, 7);
    expectColours(d, 1, 13, 68, 7, 0);
    expectColours(d, 3, 1, HEADER.size(), 15, 0);
    expectColours(d, 4, 1, 80, 7, 0);
    expectColours(d, 8, 1, 80, 7, 0);
    // Digits stand under the first letters of the headings.
    EXPECT_EQ(d.cell(4, 16).ch, '4');
    // A positive number starts with a blank where a negative one has its minus sign, so the digits
    // of both begin in column 16.
    EXPECT_EQ(d.cell(5, 15).ch, '-');
    EXPECT_EQ(d.cell(4, 30).ch, '1');
    EXPECT_EQ(d.cell(6, 44).ch, '5');
    EXPECT_EQ(d.cell(4, 58).ch, '2');
}

TEST(DesignListing, FocalPlaneOnlyAndLoadedName) {
    DesignCommandRun run;
    // The only surface is both first and last, so it has the conic constant 1 and the tilt 5. As
    // the focal plane it shows no separation.
    makeDesign(run.design(), 1);
    run.design().designName = "MyScope";
    run.run(runDisplayCommand, "");
    const PcDisplay& d = run.display();
    expectRows(d, {
                      {1, rowWith({{1, " MyScope "}})},
                      {4, rowWith({{8, " 1 "}, {15, " 48 "}, {29, " 1 "}, {43, " 5 "}})},
                      {6, rowWith({{1, "Aperture 6 inches     Field semi-angle .5 degrees"}})},
                  });
    expectBlankRows(d, 5, 5);
}

TEST(DesignListing, EighteenSurfacesKeepTheApertureLineAboveTheMenu) {
    DesignCommandRun run;
    // Surface i stands on row i + 3, so the 18th takes row 21 and the aperture line follows on row
    // 22 without the usual blank row. With 17 surfaces the blank row 21 is back and the aperture
    // line is again on row 22.
    makeDesign(run.design(), 18);
    run.run(runDisplayCommand, "");
    const PcDisplay& d = run.display();
    expectRows(d, {
                      {20, rowWith({{8, " 17 "}, {15, " 816 "}, {29, " 0 "}, {43, " 0 "}, {57, " 1.411765 "}})},
                      {21, rowWith({{8, " 18 "}, {15, "-360 "}, {29, " 0 "}, {43, " 5 "}})},
                      {22, rowWith({{1, "Aperture 6 inches     Field semi-angle .5 degrees"}})},
                  });
    expectBlankRows(d, 23, 25);

    DesignCommandRun seventeen;
    makeDesign(seventeen.design(), 17);
    seventeen.run(runDisplayCommand, "");
    expectBlankRows(seventeen.display(), 21, 21);
    expectRows(seventeen.display(), {{22, rowWith({{1, "Aperture 6 inches     Field semi-angle .5 degrees"}})}});
}

TEST(DesignListing, LeavesAGraphicsScreenForText) {
    DesignCommandRun run;
    makeDesign(run.design(), 2);
    // Mode 9 is a graphics mode, so the command has to switch back before it prints.
    ASSERT_TRUE(run.state().display.setMode(9));
    run.run(runDisplayCommand, "");
    EXPECT_FALSE(run.display().inGraphicsMode());
    expectRows(run.display(), {{1, rowWith({{1, " NEW DESIGN "}})}});
}

}  // namespace
