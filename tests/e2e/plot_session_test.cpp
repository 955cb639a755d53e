// Whole-program sessions of the plots in each of the four graphics modes: a
// design typed in through New, Plot, Airy, Call and Escape, with the pixels
// inside the frame compared with expected pixel lists in tests/data.
// QUANDOMETRIX_REGENERATE_GOLDENS=1 rewrites those lists from the program's
// own output instead; review the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/layout_geometry.h"
#include "plot/layout_drawing.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"
#include "tests/support/golden_file.h"

namespace {

// New: a paraboloid of radius 96 and a focal plane tilted 3 degrees, 48.002
// behind it; field 0.25 degrees, aperture 6.
const std::string NEW_DESIGN = "N2<Enter>96<Enter>1<Enter><Enter><Enter><Enter>3<Enter>48.002<Enter>.25<Enter>6<Enter>";

struct ModeCase {
    DisplayAdapter adapter;
    int mode;
    const char* golden;
    const char* reducedGolden;
};

const ModeCase MODES[] = {
    {DisplayAdapter::EgaMono, 10, "plot_mode10_pixels.txt", "plot_mode10_reduced_pixels.txt"},
    {DisplayAdapter::Ega, 9, "plot_mode9_pixels.txt", "plot_mode9_reduced_pixels.txt"},
    {DisplayAdapter::Hercules, 3, "plot_mode3_pixels.txt", "plot_mode3_reduced_pixels.txt"},
    {DisplayAdapter::Cga, 2, "plot_mode2_pixels.txt", "plot_mode2_reduced_pixels.txt"},
};

// One "column row" line per lit pixel.
std::string pixelList(const PixelSet& pixels) {
    std::string text;
    for (const auto& [x, y] : pixels) text += std::to_string(x) + " " + std::to_string(y) + "\n";
    return text;
}

// Compares with the golden list, or rewrites it under the regeneration switch.
void expectGoldenPixels(const PixelSet& pixels, const std::string& name) {
    const std::string actual = pixelList(pixels);
    const auto expected = goldenText(name, actual);
    ASSERT_TRUE(expected) << "missing golden tests/data/" << name;
    EXPECT_EQ(actual, *expected) << "pixels differ from tests/data/" << name;
}

// The graphics bar with the item at `column` (its graphics column) highlighted.
std::string graphicsBar(int highlightedColumn) {
    static const char* labels[] = {"Load", "New", "Enter", "Trace", "Focus", "Disp",
                                   "Plot", "Airy", "Call", "Save", "Help", "Quit"};
    static const int columns[] = {4, 10, 15, 22, 29, 36, 42, 48, 54, 60, 66, 72};
    std::string bar(80, ' ');
    for (int i = 0; i < 12; ++i) {
        const std::string label = labels[i];
        const bool lit = columns[i] == highlightedColumn;
        const std::string item = (lit ? "\x1A" : " ") + label + (lit ? "\x1B" : " ");
        bar.replace(static_cast<size_t>(columns[i] - 1), item.size(), item);
    }
    return bar;
}

void expectFrame(const PcDisplay& d) {
    EXPECT_EQ(d.rowText(1), "\xDA" + std::string(78, '\xC4') + "\xBF") << screenDump(d);
    for (int row = 2; row <= 22; ++row)
        EXPECT_EQ(d.rowText(row), "\xB3" + std::string(78, ' ') + "\xB3") << "row " << row << screenDump(d);
    EXPECT_EQ(d.rowText(23), "\xC0" + std::string(78, '\xC4') + "\xD9") << screenDump(d);
    EXPECT_EQ(d.rowText(24), std::string(80, ' ')) << screenDump(d);
}

TEST(PlotSession, SpotDiagramAiryAndCallInEachMode) {
    for (const ModeCase& c : MODES) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ScriptedSession session(NEW_DESIGN + "P<shot plot>A<shot airy>C<shot call>", c.adapter);
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& plot = session.shot("plot");
        ASSERT_EQ(plot.mode(), c.mode) << screenDump(plot);
        expectFrame(plot);
        EXPECT_EQ(plot.rowText(25), graphicsBar(42)) << screenDump(plot);
        const PixelSet spots = litPixelsInsideFrame(plot);
        expectGoldenPixels(spots, c.golden);

        const PcDisplay& airy = session.shot("airy");
        expectFrame(airy);
        EXPECT_EQ(airy.rowText(25), graphicsBar(48)) << screenDump(airy);
        const PixelSet withRing = litPixelsInsideFrame(airy);
        EXPECT_TRUE(std::includes(withRing.begin(), withRing.end(), spots.begin(), spots.end()));
        EXPECT_GT(withRing.size(), spots.size());

        const PcDisplay& call = session.shot("call");
        EXPECT_EQ(call.rowText(25), graphicsBar(54)) << screenDump(call);
        if (c.mode == 3 || c.mode == 2) {
            EXPECT_EQ(litPixelsInsideFrame(call), spots) << "the stored plot, without the ring";
            for (int row = 1; row <= 24; ++row) EXPECT_EQ(call.rowText(row), std::string(80, ' ')) << screenDump(call);
        } else {
            const auto aboveTheBar = [](const PcDisplay& d) {
                return litPixels(d, 0, 0, d.pixelWidth() - 1, 24 * d.cellHeight() - 1);
            };
            EXPECT_EQ(aboveTheBar(call), aboveTheBar(airy)) << "nothing drawn in the 640x350 modes";
        }
    }
}

TEST(PlotSession, ReducedPlotAndEscapeFromTheGraphicsBar) {
    for (const ModeCase& c : MODES) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Alt+P keeps Disp highlighted; the reduced plot is stopped after 300 rays.
        ScriptedSession session(NEW_DESIGN + "D<Alt-P><shot reduced>P<wait 300><Esc><shot stopped>", c.adapter);
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& reduced = session.shot("reduced");
        expectFrame(reduced);
        EXPECT_EQ(reduced.rowText(25), graphicsBar(36)) << screenDump(reduced);
        expectGoldenPixels(litPixelsInsideFrame(reduced), c.reducedGolden);

        const PcDisplay& stopped = session.shot("stopped");
        expectFrame(stopped);
        EXPECT_EQ(stopped.rowText(25), graphicsBar(42)) << "the graphics bar under the partial plot" << screenDump(stopped);
        const PixelSet partial = litPixelsInsideFrame(stopped);
        std::ifstream file(std::string(QUANDOMETRIX_TEST_DATA) + "/" + c.golden);
        PixelSet whole;
        for (int x, y; file >> x >> y;) whole.insert({x, y});
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(std::includes(whole.begin(), whole.end(), partial.begin(), partial.end()));
        EXPECT_LT(partial.size(), whole.size());
        EXPECT_FALSE(partial.empty());
    }
}

// New: an f/8 paraboloid of radius 96, a flat at 45 degrees 40 in front of
// it and the focal plane 8 beside the flat; no field angle, so the axial ray
// is the one ray along the axis; aperture 6.
const std::string NEWTONIAN = "N3<Enter>96<Enter>1<Enter><Enter><Enter><Enter><Enter>"
                              "<Enter>45<Enter><Enter>40<Enter>8<Enter>0<Enter>6<Enter>";

// The longest straight run of lit pixels along a row or down a column.
struct PixelRun {
    int line = 0;  // the row of a horizontal run, the column of a vertical one
    int first = 0;
    int length = 0;
};

PixelRun longestRun(const PixelSet& lit, bool horizontal) {
    PixelRun best;
    const Extent e = extentOf(lit);
    const int lines = horizontal ? e.bottom : e.right;
    for (int line = horizontal ? e.top : e.left; line <= lines; ++line) {
        int length = 0;
        for (int at = horizontal ? e.left : e.top; at <= (horizontal ? e.right : e.bottom) + 1; ++at) {
            const Pixel p = horizontal ? Pixel{at, line} : Pixel{line, at};
            if (lit.count(p)) {
                ++length;
                continue;
            }
            if (length > best.length) best = {line, at - length, length};
            length = 0;
        }
    }
    return best;
}

// How tall a pixel of the session's mode is against its width, from the plot
// scales of its profile (worked out here, not by the program's own function).
double heightOverWidthOfAPixel(ScriptedSession& session) {
    return static_cast<double>(session.state().profile.plotScaleY) / session.state().profile.plotScaleX;
}

TEST(PlotSession, LayoutOfANewtonianTurnsTheBeamThroughARightAngleInEachMode) {
    for (const ModeCase& c : MODES) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ScriptedSession session(NEWTONIAN + "P<shot plot><Alt-L><shot layout>C<shot call>", c.adapter);
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& layout = session.shot("layout");
        ASSERT_EQ(layout.mode(), c.mode) << screenDump(layout);
        expectFrame(layout);
        EXPECT_EQ(layout.rowText(25), graphicsBar(42)) << "Plot stays highlighted" << screenDump(layout);
        const PixelSet lit = litPixelsInsideFrame(layout);
        // The axis from the primary to the flat is the longest row run, the
        // axis from the flat down to the focal plane the longest column run:
        // they meet at the flat, at its left end.
        const PixelRun across = longestRun(lit, true);
        const PixelRun down = longestRun(lit, false);
        EXPECT_GT(across.length, 70 * layout.cellWidth() * 8 / 10) << "nearly the width of the frame";
        EXPECT_NEAR(down.line, across.first, 2);
        EXPECT_NEAR(down.first, across.line, 2);
        // 8 units down against 40 across, at one scale corrected by the pixel aspect.
        const double aspect = heightOverWidthOfAPixel(session);
        EXPECT_NEAR((down.length / aspect) / across.length, 8.0 / 40, 0.02);
        if (c.mode == 3 || c.mode == 2) {
            EXPECT_EQ(litPixelsInsideFrame(session.shot("call")), litPixelsInsideFrame(session.shot("plot")))
                << "Call brings back the spot diagram, not the layout";
        }
    }
}

// Each example design loaded and drawn in every mode: its lit pixels span the
// layout's bounds at one scale for x and z, corrected by the pixel aspect, and
// fill the inside of the frame across or down.
TEST(PlotSession, LayoutOfEachExampleIsToScaleInEachMode) {
    for (const char* name : {"newton8", "cass8", "tilted6"}) {
        for (const ModeCase& c : MODES) {
            SCOPED_TRACE(std::string(name) + ", mode " + std::to_string(c.mode));
            ScriptedSession session(std::string("L") + name + "<Enter><Alt-L><shot layout>", c.adapter);
            session.state().designPathPrefix = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";
            ASSERT_EQ(session.run(), 0);
            const PcDisplay& layout = session.shot("layout");
            ASSERT_EQ(layout.mode(), c.mode) << screenDump(layout);
            expectFrame(layout);
            EXPECT_EQ(layout.rowText(25), graphicsBar(4)) << "Load stays highlighted" << screenDump(layout);

            const OpticalDesign& design = session.state().design;
            const LayoutGeometry geometry = computeLayoutGeometry(design);
            ASSERT_FALSE(geometry.failure);
            const FoldBounds bounds = layoutBounds(layoutSections(design, geometry), geometry);
            const double aspect = heightOverWidthOfAPixel(session);
            const Extent lit = extentOf(litPixelsInsideFrame(layout));
            // Pixels per unit along z, and the height that scale gives the x extent.
            const double scale = (lit.width() - 1) / (bounds.maxZ - bounds.minZ);
            EXPECT_NEAR(lit.height() - 1, (bounds.maxX - bounds.minX) * scale * aspect, 2.5);
            const int insideWidth = 78 * layout.cellWidth();
            const int insideHeight = 21 * layout.cellHeight();
            EXPECT_TRUE(lit.width() > insideWidth * 9 / 10 || lit.height() > insideHeight * 9 / 10)
                << lit.width() << " x " << lit.height() << " of " << insideWidth << " x " << insideHeight;
        }
    }
}

TEST(PlotSession, LayoutKeyFromTheTextBarOnlyWithADesign) {
    ScriptedSession session("<shot help><Alt-L><shot ignored>" + NEWTONIAN + "D<Alt-L><shot layout>", DisplayAdapter::Cga);
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& help = session.shot("help");
    const PcDisplay& ignored = session.shot("ignored");
    EXPECT_FALSE(ignored.inGraphicsMode());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ignored.rowText(row), help.rowText(row)) << screenDump(ignored);
    const PcDisplay& layout = session.shot("layout");
    ASSERT_EQ(layout.mode(), 2);
    expectFrame(layout);
    EXPECT_EQ(layout.rowText(25), graphicsBar(36)) << "Disp stays highlighted" << screenDump(layout);
    EXPECT_FALSE(litPixelsInsideFrame(layout).empty());
}

TEST(PlotSession, LayoutOfADesignThatFailsEndsInTheFailureReport) {
    // A secondary sphere of radius 1.5 in a beam 4 wide: the marginal rays miss it.
    ScriptedSession session("N3<Enter>100<Enter>1<Enter>-1.5<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
                            "30<Enter>60<Enter>0<Enter>10<Enter><Alt-L><shot failed>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& failed = session.shot("failed");
    EXPECT_FALSE(failed.inGraphicsMode());
    EXPECT_EQ(textAt(failed, 1, 1, 76), "    *************   CANNOT TRACE - RAY MISSES SURFACE ENTIRELY   ***********")
        << screenDump(failed);
    EXPECT_EQ(textAt(failed, 23, 5, 8), "Load") << "the text bar" << screenDump(failed);
}

}  // namespace
