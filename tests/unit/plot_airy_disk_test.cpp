#include <gtest/gtest.h>

#include "tests/unit/plot_fixture.h"

namespace {

// The paraboloid's marginal rays leave at sin u = h / (f + sag) = 3 / 48.046875
// to the axis, one each side, so airyRadius is 2.684e-05 / (2 sin u) in
// magnitude: 2.1493e-04, or 9.67 columns and 7.52 rows in the 640x350 modes.
// Their exit components come out as +sin u for x = +h and -sin u for x = -h,
// so the radius is negative, and floor puts the ring's rows 8 above and
// below the centre, its columns 10 left and 9 right.
TEST(AiryDisk, RingOfAnF8SystemAloneOnTheGraphicsScreen) {
    for (DisplayAdapter adapter : {DisplayAdapter::EgaMono, DisplayAdapter::Ega}) {
        PlotRun run(adapter);
        buildNewtonian(run.design(), 0);
        EXPECT_EQ(plotAiryDisk(run.state()), MenuReturn::Graphics);
        ASSERT_EQ(run.display().mode(), run.state().screenMode);
        const PixelSet ring = litPixels(run.display());
        const Extent e = extentOf(ring);
        EXPECT_EQ(e.left, 320 - 10) << describe(ring);
        EXPECT_EQ(e.right, 320 + 9) << describe(ring);
        EXPECT_EQ(e.top, 161 - 8) << describe(ring);
        EXPECT_EQ(e.bottom, 161 + 8) << describe(ring);
        EXPECT_FALSE(ring.count({320, 161})) << "a ring, not a disc";
        EXPECT_EQ(run.platform.polls, 0) << "no Escape poll";
    }
}

TEST(AiryDisk, DrawnOverTheSpotDiagramAndTwiceOnTheSamePixels) {
    PlotRun run;
    buildNewtonian(run.design(), 0.25, 0, 0.001);
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    const PixelSet plot = litPixels(run.display());
    plotAiryDisk(run.state());
    const PixelSet once = litPixels(run.display());
    EXPECT_TRUE(std::includes(once.begin(), once.end(), plot.begin(), plot.end())) << "the plot stays";
    EXPECT_GT(once.size(), plot.size());
    plotAiryDisk(run.state());
    EXPECT_EQ(litPixels(run.display()), once);
    EXPECT_EQ(run.display().rowText(1)[0], '\xDA') << "the frame stays";
}

TEST(AiryDisk, AfterAReducedPlotTheRingIsSevenNinthsAsWide) {
    PlotRun normal, reduced;
    for (PlotRun* run : {&normal, &reduced}) buildNewtonian(run->design(), 0);
    plotSpotDiagram(reduced.state(), PlotVariant::Reduced);
    reduced.state().display.clearScreen();
    plotAiryDisk(normal.state());
    plotAiryDisk(reduced.state());
    const Extent n = extentOf(litPixels(normal.display()));
    const Extent r = extentOf(litPixels(reduced.display()));
    ASSERT_GT(n.width(), 0);
    // The radius is 9.67 columns at 45000 and 7.52 at 35000.
    EXPECT_EQ(n.width(), 20);
    EXPECT_EQ(r.width(), 16);
    EXPECT_EQ(r.top, n.top);
    EXPECT_EQ(r.bottom, n.bottom);
}

TEST(AiryDisk, ParallelLightLeavingTheSystemDrawsNoRing) {
    struct Case {
        const char* what;
        double mirrorTiltDeg;
    };
    // A flat mirror returns both marginal rays parallel: along the axis, or at the same angle when tilted.
    const Case cases[] = {{"exit components 0", 0}, {"equal non-zero exit components", 10}};
    for (const Case& c : cases) {
        PlotRun run;
        buildDesign(run.design(), {{0, 0, c.mirrorTiltDeg, 20}, {0, 0, 0, 0}}, 6, 0);
        EXPECT_EQ(plotAiryDisk(run.state()), MenuReturn::Graphics) << c.what;
        EXPECT_TRUE(litPixels(run.display()).empty()) << c.what;
    }
}

TEST(AiryDisk, ALaunchPlaneThatCannotBePlacedFails) {
    PlotRun run;
    buildDesign(run.design(), {{2, 0, 0, 1}, {0, 0, 0, 0}}, 6, 0);
    EXPECT_THROW(plotAiryDisk(run.state()), TraceFailure);
}

}  // namespace
