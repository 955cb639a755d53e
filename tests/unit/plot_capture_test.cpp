/*
 * A finished spot diagram is copied from the screen into the state's plotCapture, and recallPlot
 * draws it back after other output has covered it. The tests plot, spoil the screen and recall,
 * comparing lit pixels or the store itself. Only the Hercules and CGA modes store anything; in the
 * EGA modes a recall leaves both screen and mode alone.
 */
#include <gtest/gtest.h>

#include "tests/unit/plot_fixture.h"

namespace {

// An adapter and the pixel rectangle its plots are stored from, corners included.
struct CaptureCase {
    DisplayAdapter adapter;
    int left, top, right, bottom;
};

const CaptureCase STORING_MODES[] = {
    {DisplayAdapter::Hercules, 3, 7, 716, 315},  // mode 3
    {DisplayAdapter::Cga, 3, 4, 636, 180},       // mode 2
};

// Leaves both loose pixels and a text on the screen, so a recall has to clear the two kinds of
// content. The display must already be in a graphics mode, as the loop runs over its pixel width.
void scribble(PcDisplay& d) {
    for (int x = 0; x < d.pixelWidth(); x += 3) d.setPixel(x, x % d.pixelHeight());
    d.locate(10, 10);
    d.print("scribble");
}

TEST(PlotCapture, CallDrawsTheLastSpotDiagramBackInTheFramedArea) {
    for (const CaptureCase& c : STORING_MODES) {
        PlotRun run(c.adapter);
        buildNewtonian(run.design(), 0.25, 3, 0.001);
        plotSpotDiagram(run.state(), PlotVariant::Normal);
        const int16_t mode = run.state().screenMode;
        EXPECT_EQ(run.state().plotCapture[0], c.right - c.left + 1) << mode;
        EXPECT_EQ(run.state().plotCapture[1], c.bottom - c.top + 1) << mode;
        const PixelSet inside = litPixels(run.display(), c.left, c.top, c.right, c.bottom);
        ASSERT_GT(inside.size(), litPixelsInsideFrame(run.display()).size()) << "the frame lines are inside";
        plotAiryDisk(run.state());
        scribble(run.state().display);
        // The second round shows that a recall does not use up or alter the store. The whole
        // screen is compared with the rectangle, so anything left outside it fails, and the blank
        // rows show that the frame returns as pixels, not as characters.
        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(recallPlot(run.state()), MenuReturn::Graphics);
            EXPECT_EQ(litPixels(run.display()), inside) << "mode " << mode << ", call " << call;
            for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.display().rowText(row), std::string(80, ' ')) << row;
        }
    }
}

TEST(PlotCapture, CallBeforeAnyCaptureShowsTheClearedScreen) {
    for (const CaptureCase& c : STORING_MODES) {
        PlotRun run(c.adapter);
        run.state().display.setMode(run.state().screenMode);
        scribble(run.state().display);
        EXPECT_EQ(recallPlot(run.state()), MenuReturn::Graphics);
        EXPECT_EQ(run.display().mode(), run.state().screenMode);
        EXPECT_TRUE(litPixels(run.display()).empty()) << "mode " << run.state().screenMode;
        // The size set by blankPlotCapture at start-up is still there. It is the same in both
        // modes, although 328 rows are more than the 200 of the CGA screen.
        EXPECT_EQ(run.state().plotCapture[0], 634);
        EXPECT_EQ(run.state().plotCapture[1], 328);
    }
}

TEST(PlotCapture, EscapeKeepsTheSpotDiagramStoredBefore) {
    PlotRun run(DisplayAdapter::Hercules);
    buildNewtonian(run.design(), 0.25, 3, 0.001);
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    const PlotCapture stored = run.state().plotCapture;
    // A different defocus makes the second plot differ from the first, so overwriting the store
    // would show.
    buildNewtonian(run.design(), 0.25, 3, 0.004);
    // Keys are handed out by read number, so the count restarts here to put Escape at the 200th
    // read of the second plot.
    run.platform.polls = 0;
    run.platform.keysAtPoll = {{200, Key::character(keys::ESCAPE)}};
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    EXPECT_TRUE(run.state().plotCapture == stored);
}

TEST(PlotCapture, TheEgaModesStoreAndDrawNothing) {
    for (DisplayAdapter adapter : {DisplayAdapter::EgaMono, DisplayAdapter::Ega}) {
        PlotRun run(adapter);
        const PlotCapture initial = run.state().plotCapture;
        buildNewtonian(run.design(), 0.25, 3, 0.001);
        plotSpotDiagram(run.state(), PlotVariant::Normal);
        EXPECT_TRUE(run.state().plotCapture == initial);
        const PixelSet plot = litPixels(run.display());
        EXPECT_EQ(recallPlot(run.state()), MenuReturn::Graphics);
        EXPECT_EQ(litPixels(run.display()), plot) << "the screen is left as it is";

        // The recall reports Graphics in text mode too, yet it must neither switch the mode nor
        // clear the listing.
        run.state().display.setMode(PcDisplay::TEXT_MODE);
        run.state().display.print("listing");
        EXPECT_EQ(recallPlot(run.state()), MenuReturn::Graphics);
        EXPECT_FALSE(run.display().inGraphicsMode());
        EXPECT_EQ(run.display().rowText(1).substr(0, 7), "listing");
    }
}

}  // namespace
