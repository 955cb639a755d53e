// The Focus command: the focal plane moved to Trace's best focus and tilt.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/focal_plane_positioning.h"
#include "analysis/residual_table.h"
#include "tests/unit/trace_fixture.h"

namespace {

// Checks the two places a focal plane position lives in: the distance of the space before it and
// its own tilt. The entered distance is the signed one times minus the medium sign. That factor is
// 1 or -1, so the same multiplication works in both directions. With a single surface the space
// before it is index 0.
void expectFocalPlaneAt(const OpticalDesign& design, double focus, double tiltDeg) {
    const int n = design.surfaceCount;
    const Surface& lastSpace = design.surface(n - 1);
    const Surface& plane = design.surface(n);
    EXPECT_EQ(lastSpace.signedSeparation, focus);
    EXPECT_EQ(lastSpace.separation, -design.mediumSignAt(n - 1) * focus);
    EXPECT_EQ(lastSpace.separationDisplay, static_cast<float>(lastSpace.separation));
    EXPECT_EQ(plane.tiltDeg, tiltDeg);
    EXPECT_EQ(plane.tiltDegDisplay, static_cast<float>(tiltDeg));
    if (tiltDeg == 0) {
        EXPECT_EQ(plane.tiltSin, 0.0);
        EXPECT_EQ(plane.tiltCos, 1.0);
    } else {
        EXPECT_EQ(plane.tiltSin, std::sin(tiltDeg / DEG_PER_RAD));
        EXPECT_EQ(plane.tiltCos, std::cos(tiltDeg / DEG_PER_RAD));
    }
}

TEST(FocusCommand, FromTheTextBarKeepsTheTable) {
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 10, 48}, {-20, 0, 5, 20}, {0, 0, 0, 0}}, 6, 0.5);
    run.trace();
    const std::string table = run.screen();
    // The revision is compared as well as the text, so that even rewriting the same characters
    // would be noticed.
    const uint64_t revision = run.display().revision();
    run.state().activeBar = MenuBar::Text;
    EXPECT_EQ(runFocusCommand(run.state()), MenuReturn::Text);
    expectFocalPlaneAt(run.design(), run.design().bestFocus, run.design().bestTilt);
    // A nonzero tilt makes sure the helper went through its sine and cosine branch and not the one
    // for an untilted plane.
    EXPECT_NE(run.design().bestTilt, 0.0);
    // With New's signs the entered back focal distance is the best focus itself.
    EXPECT_EQ(run.design().surfaces[2].separation, run.design().bestFocus);
    EXPECT_EQ(run.display().revision(), revision);
    EXPECT_EQ(run.screen(), table);
}

TEST(FocusCommand, FromTheGraphicsBarLeavesThePlot) {
    TraceRun run;
    buildCassegrain(run.design());
    run.trace();
    PcDisplay& d = run.state().display;
    d.setMode(9);
    // One lit pixel stands for the plot. It would be gone if the command cleared or redrew the
    // screen.
    d.setPixel(10, 20);
    run.state().activeBar = MenuBar::Graphics;
    EXPECT_EQ(runFocusCommand(run.state()), MenuReturn::Graphics);
    EXPECT_TRUE(d.inGraphicsMode());
    EXPECT_TRUE(d.pixel(10, 20));
    expectFocalPlaneAt(run.design(), run.design().bestFocus, 0);
}

TEST(FocusCommand, TwiceGivesTheSameDesignAsOnce) {
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 10, 48}, {-20, 0, 5, 20}, {0, 0, 1, 0}}, 6, 0.5);
    run.trace();
    runFocusCommand(run.state());
    // A copy is needed, since the second command changes the design in place. Equal results mean
    // that Focus sets the distance and tilt outright; adding a correction to the current values
    // would move the plane again.
    const OpticalDesign once = run.design();
    runFocusCommand(run.state());
    for (int i = 1; i <= 3; ++i) {
        const Surface& a = once.surface(i);
        const Surface& b = run.design().surface(i);
        EXPECT_EQ(a.separation, b.separation);
        EXPECT_EQ(a.signedSeparation, b.signedSeparation);
        EXPECT_EQ(a.tiltDeg, b.tiltDeg);
        EXPECT_EQ(a.tiltSin, b.tiltSin);
        EXPECT_EQ(a.tiltCos, b.tiltCos);
    }
}

TEST(FocusCommand, RightAfterNewPutsThePlaneOnTheLastMirrorUntilted) {
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 0, 48}, {0, 0, 4, 0}}, 6, 0.5);
    // The reset zeroes the best focus and tilt along with the entered values, so without a trace
    // Focus puts the plane at distance 0.
    resetForNewDesign(run.design(), 2);
    // The reset clears the tilt angles but not what is derived from them, so that is brought into
    // line here.
    for (int i = 1; i <= 2; ++i) deriveTilt(run.design(), i);
    runFocusCommand(run.state());
    expectFocalPlaneAt(run.design(), 0, 0);
}

TEST(FocusCommand, AfterATraceWithoutFieldAngleKeepsTheEarlierTilt) {
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 10, 48}, {-20, 0, 5, 20}, {0, 0, 0, 0}}, 6, 0.5);
    run.trace();
    const double tilt = run.design().bestTilt;
    run.design().fieldAngleDeg = 0;
    // The sine and cosine still belong to half a degree until they are derived again from the new
    // angle.
    deriveField(run.design());
    run.design().surfaces[2].separation = 30;
    // Space 2 is the last one here, so this moves the focal plane from 20 to 30 and leaves the
    // mirrors where they are.
    deriveSeparation(run.design(), 2);
    run.trace();
    EXPECT_EQ(run.design().bestTilt, tilt);
    runFocusCommand(run.state());
    expectFocalPlaneAt(run.design(), run.design().bestFocus, tilt);
}

TEST(FocusCommand, TraceAfterFocusFindsTheSameBestFocus) {
    // Moving the focal plane changes nothing the mirrors' table depends on.
    TraceRun run;
    buildCassegrain(run.design());
    run.design().surfaces[2].separation = 55;
    deriveSeparation(run.design(), 2);
    run.trace();
    const double bestFocus = run.design().bestFocus;
    // The printed diameter is saved as text before the second trace writes its own table.
    const std::string fieldDiameter = run.field(9, 63, 73);
    runFocusCommand(run.state());
    run.trace();
    EXPECT_EQ(run.design().bestFocus, bestFocus);
    EXPECT_EQ(run.field(9, 63, 73), fieldDiameter);
}

TEST(FocusCommand, TakesTheBestFocusOnceReachedAndTheTiltOnlyFromTheFieldEdges) {
    struct Case {
        ResidualStep reached;
        bool focus;
        bool tilt;
    };
    // A trace can stop early, and then the later table entries are not valid. The focus is taken
    // from MarginalFoci on and the tilt from ImageTilt on. Stopping at PlusEdgeComa, for example,
    // gives focus 10 from the table and keeps the design's tilt 2.
    for (const Case& c : {Case{ResidualStep::None, false, false}, Case{ResidualStep::ParaxialFoci, false, false},
                          Case{ResidualStep::MarginalFoci, true, false}, Case{ResidualStep::FocalLengths, true, false},
                          Case{ResidualStep::PlusEdgeComa, true, false}, Case{ResidualStep::ImageTilt, true, true},
                          Case{ResidualStep::Anamorphism, true, true}}) {
        OpticalDesign design;
        design.bestFocus = 1;
        design.bestTilt = 2;
        ResidualTable table;
        table.bestFocus = 10;
        table.bestTilt = 20;
        table.reached = c.reached;
        keepBestFocus(design, table);
        EXPECT_EQ(design.bestFocus, c.focus ? 10 : 1) << static_cast<int>(c.reached);
        EXPECT_EQ(design.bestTilt, c.tilt ? 20 : 2) << static_cast<int>(c.reached);
    }
}

TEST(FocusCommand, FocalPlaneOnlyWritesIndexZero) {
    TraceRun run;
    // With the focal plane as the single surface, the space before it is entry 0, which
    // launchOffset reads back as 2.5. The tilt goes to surface 1.
    buildDesign(run.design(), {{0, 0, 0, 0}}, 4, 0);
    run.design().bestFocus = 2.5;
    run.design().bestTilt = 1.5;
    runFocusCommand(run.state());
    expectFocalPlaneAt(run.design(), 2.5, 1.5);
    EXPECT_EQ(run.design().launchOffset(), 2.5);
}

}  // namespace
