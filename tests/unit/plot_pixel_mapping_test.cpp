/*
 * Checks how a ray's landing position becomes lit pixels, comparing exact columns and rows. The
 * fixture's design is a single flat surface, so a test can pick a landing position, then either
 * call plotMirroredPair directly or trace a ray and hand it to plotSpotSample. Both read the spot
 * centre, reference point and shifts kept in run's plot state. The last test scripts a key for the
 * poll that comes before a sample is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screens/spot_drawing.h"
#include "tests/unit/plot_fixture.h"
#include "trace/trace_loop.h"

namespace {

// A design of the focal plane alone: a traced ray lands where it starts, so
// a sample drawn at the position a ray started from draws a chosen position.
class PixelMapping : public ::testing::Test {
protected:
    void SetUp() override {
        // Radius 0 makes the surface a plane and the field angle is 0, so an axial ray keeps its x
        // and y.
        buildDesign(run.design(), {{0, 0, 0, 0}}, 1, 0);
        setLaunchPlane(run.design());
        run.state().display.setMode(run.state().screenMode);
        run.state().plot.spotCentreX = 320;
        run.state().plot.spotCentreY = 161;
    }

    // Launches an axial ray starting at (x, y) and traces it to the focal plane.
    void startRayAt(double x, double y) {
        ray = launchRayAt(run.design(), FieldPoint::Centre, x, y);
        traceRay(run.design(), ray, TraceMode::LandingPosition);
    }
    PlotStep drawSample(SpotPass pass) { return plotSpotSample(run.state(), pass, ray.x, ray.y); }

    PixelSet lit() const { return litPixels(run.display()); }

    Ray ray;
    PlotRun run;  // mode 10: scales 45000 and 35000, centre (320, 161), shifts 120 and 93
};

TEST_F(PixelMapping, MirroredPairFloorsEveryOffset) {
    struct Case {
        const char* what;
        double referenceX, x, y;
        PixelSet expected;
    };
    // The scaled row offset is floored once, then added and subtracted: 2.5 becomes 2 and lights
    // rows 163 and 159, while -2.5 becomes -3 and lights 158 and 164. Columns use the reference
    // minus x, so a positive x moves left. With offset 0 both pixels coincide and the set holds
    // one.
    const Case cases[] = {
        {"at the reference on the axis: the centre pixel", 0.25, 0.25, 0, {{320, 161}}},
        {"y scaled to 2.5", 0, 0, 2.5 / 35000.0, {{320, 163}, {320, 159}}},
        {"y scaled to -2.5", 0, 0, -2.5 / 35000.0, {{320, 158}, {320, 164}}},
        {"x offset scaled to -0.5: one column left", 0, 0.5 / 45000.0, 0, {{319, 161}}},
        {"x offset scaled to +0.5: the centre column", 0, -0.5 / 45000.0, 0, {{320, 161}}},
    };
    for (const Case& c : cases) {
        SetUp();
        run.state().plot.referenceX = c.referenceX;
        run.state().display.clearScreen();
        plotMirroredPair(run.state(), c.x, c.y);
        EXPECT_EQ(lit(), c.expected) << c.what << ":" << describe(lit());
    }
}

TEST_F(PixelMapping, OffsetsFarOutsideTheScreenAndBeyond16BitsDrawNothing) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double x, y;
    };
    // The first x scales to a column offset of 65536, whose low 16 bits are 0: narrowed too early,
    // it would light the centre pixel.
    const Case cases[] = {
        {"a column that wraps to the centre in 16 bits", -65536.0 / 45000.0, 0},
        {"a row offset that wraps to the centre in 16 bits", 0, 65536.0 / 35000.0},
        {"beyond 32 bits", 1e30, -1e30},
        {"infinite", infinity, 0},
        {"not a number", 0, nan},
    };
    for (const Case& c : cases) {
        run.state().display.clearScreen();
        plotMirroredPair(run.state(), c.x, c.y);
        EXPECT_TRUE(lit().empty()) << c.what << ":" << describe(lit());
    }
}

TEST_F(PixelMapping, PixelsAreNotClippedToTheFrame) {
    plotMirroredPair(run.state(), -319.0 / 45000.0, 160.0 / 35000.0);
    EXPECT_EQ(lit(), (PixelSet{{639, 1}, {639, 321}}));
}

// (x, y) = (-a, b) with a scaled to 10.4 horizontally and 8.09 vertically,
// b to 7.2 horizontally and 5.6 vertically.
TEST_F(PixelMapping, SymmetricMappingSetsTheFourFieldSpotsWithAQuarterTurn) {
    run.state().plot.referenceX = 0;
    run.state().plot.currentShiftX = 120;
    startRayAt(-10.4 / 45000.0, 5.6 / 35000.0);
    ASSERT_EQ(drawSample(SpotPass::MirroredFields), PlotStep::Completed);
    // The left spot has column 200 + 10 and rows 161 ± 5; the right one mirrors it at 440 - 10.
    // Turned, b gives columns 320 ± 7 and a gives rows 68 + 8 = 76 and 254 - 8 = 246.
    const PixelSet expected = {
        {210, 166}, {210, 156},  // left
        {430, 166}, {430, 156},  // right
        {313, 76},  {327, 76},   // upper
        {313, 246}, {327, 246},  // lower
    };
    EXPECT_EQ(lit(), expected) << describe(lit());
}

TEST_F(PixelMapping, FieldYMappingDrawsTheLowerSpotAndItsMirrorAbove) {
    run.state().plot.referenceX = 0.001;
    run.state().plot.referenceY = 0.002;
    // Here y counts as sample minus reference, the opposite of x. The 88 is a distance from row
    // 161, giving rows 249 and 73.
    startRayAt(0.001 + 3.5 / 45000.0, 0.002 - 4.5 / 35000.0);
    ASSERT_EQ(drawSample(SpotPass::YField), PlotStep::Completed);
    // column 320 + floor(-3.5) = 316; v = 93 + floor(-4.5) = 88
    EXPECT_EQ(lit(), (PixelSet{{316, 249}, {316, 73}})) << describe(lit());
}

TEST_F(PixelMapping, EscapeStopsBeforeTheRayIsDrawnAndOtherKeysAreSwallowed) {
    struct Case {
        const char* what;
        Key key;
        PlotStep step;
        bool drawn;
    };
    const Case cases[] = {
        {"Escape", Key::character(keys::ESCAPE), PlotStep::PlotAbort, false},
        {"a letter", Key::character('x'), PlotStep::Completed, true},
        {"an extended key", Key::extended(keys::SCAN_ALT_P), PlotStep::Completed, true},
    };
    for (const Case& c : cases) {
        for (SpotPass pass : {SpotPass::Centre, SpotPass::MirroredFields, SpotPass::YField}) {
            run.state().display.clearScreen();
            // Scripted keys are tied to the poll count, so it restarts for the key to arrive at
            // this sample's poll.
            run.platform.polls = 0;
            run.platform.keysAtPoll = {{1, c.key}};
            startRayAt(0, 0);
            EXPECT_EQ(drawSample(pass), c.step) << c.what;
            EXPECT_EQ(run.platform.polls, 1) << c.what;
            EXPECT_EQ(!lit().empty(), c.drawn) << c.what;
        }
    }
}

}  // namespace
