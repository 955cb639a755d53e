// Whole-program sessions of Trace and Focus: a design file loaded, the
// residual table compared cell by cell and colour by colour with
// tests/data/trace_cassegrain_screen.json, keys typed during Trace discarded,
// a failure report under the text bar, and Focus from both bars.
// QUANDOMETRIX_REGENERATE_GOLDENS=1 rewrites the screen file from the
// program's own output instead; review the diff before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "design/design_file.h"
#include "platform/scripted/snapshot.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"
#include "tests/support/golden_file.h"
#include "tests/support/temporary_directory.h"

namespace {

class TraceSession : public testing::Test {
protected:
    // Writes a design file of the two-mirror system, its focal plane `backFocus` behind the secondary.
    void writeCassegrain(const std::string& name, double backFocus, double fieldAngleDeg) {
        OpticalDesign design;
        buildDesign(design, {{100, 1, 0, 30}, {-60, 4, 0, backFocus}, {0, 0, 0, 0}}, 10, fieldAngleDeg);
        std::ofstream(dir_ + name + ".qd", std::ios::binary) << designFileText(design);
    }
    std::string loadScript(const std::string& name) const { return "<F10>" + dir_ + "<Enter>L" + name + "<Enter>"; }

    TemporaryDirectory directory_{"trace"};
    const std::string dir_ = directory_.prefix();
};

void expectGoldenScreen(const PcDisplay& display, const std::string& name) {
    const std::string actual = snapshotJson(display);
    const auto expected = goldenText(name, actual);
    ASSERT_TRUE(expected) << "missing golden tests/data/" << name;
    EXPECT_EQ(actual, *expected) << "screen differs from tests/data/" << name << screenDump(display);
}

TEST_F(TraceSession, LoadedDesignTracesToTheWholeTable) {
    writeCassegrain("cass", 60, 0.5);
    // Disp typed while Trace computes is discarded: the table stays under the bar.
    ScriptedSession session(loadScript("cass") + "T<wait 0>D");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& d = session.shot("final");
    expectGoldenScreen(d, "trace_cassegrain_screen.json");
    // Figures known without the program: the foci at 60, no aberration at the field centre.
    EXPECT_EQ(textAt(d, 3, 2, 37), "    0.000000   60.000000   60.000000") << screenDump(d);
    EXPECT_EQ(textAt(d, 9, 2, 49), "    0.000000    0.000000    0.000000    0.000000") << screenDump(d);
    EXPECT_EQ(textAt(d, 23, 23, 27), "Trace");
    EXPECT_EQ(d.cell(23, 23).bg, 7) << screenDump(d);
    EXPECT_EQ(session.state().menuSelection, 4);
    EXPECT_EQ(session.backEnd().beeps(), 0);
}

TEST_F(TraceSession, FailureReportStaysAboveTheTextBar) {
    // A 10-degree field on a small spherical secondary: the field rays miss it.
    OpticalDesign design;
    buildDesign(design, {{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 10);
    std::ofstream(dir_ + "small.qd", std::ios::binary) << designFileText(design);
    ScriptedSession session(loadScript("small") + "T");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& d = session.shot("final");
    EXPECT_EQ(d.rowText(21).substr(0, 76),
              "    *************   CANNOT TRACE - RAY MISSES SURFACE ENTIRELY   ***********")
        << screenDump(d);
    EXPECT_EQ(textAt(d, 2, 8, 11), "ast'") << screenDump(d);
    EXPECT_EQ(textAt(d, 23, 23, 27), "Trace");
    EXPECT_EQ(d.cell(23, 23).bg, 7) << screenDump(d);
    EXPECT_EQ(session.backEnd().beeps(), 1);
    EXPECT_EQ(session.state().design.surfaceCount, 3);
}

TEST_F(TraceSession, FocusFromTheTextBarThenFromTheGraphicsBar) {
    // The focal plane 55 behind the secondary; Trace finds the best focus at 60.
    writeCassegrain("cass", 55, 0.5);
    ScriptedSession session(loadScript("cass") + "TF<shot focused>D<shot listing>PF<shot plot>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& focused = session.shot("focused");
    EXPECT_EQ(textAt(focused, 3, 2, 37), "    0.000000   60.000000   60.000000") << screenDump(focused);
    EXPECT_EQ(textAt(focused, 23, 30, 34), "Focus");
    EXPECT_EQ(focused.cell(23, 30).bg, 7) << screenDump(focused);
    // The listing shows the new back focal distance of surface 2.
    const PcDisplay& listing = session.shot("listing");
    EXPECT_NE(listing.rowText(5).find(" 60 "), std::string::npos) << screenDump(listing);
    // Under the plot the graphics bar comes back with Focus highlighted.
    const PcDisplay& plot = session.shot("plot");
    EXPECT_TRUE(plot.inGraphicsMode());
    EXPECT_EQ(textAt(plot, 25, 29, 35), "\x1A" "Focus\x1B") << screenDump(plot);
    EXPECT_NEAR(session.state().design.surfaces[2].separation, 60, 1e-9);
}

}  // namespace
