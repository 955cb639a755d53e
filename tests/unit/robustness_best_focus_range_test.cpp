// Found by the degenerate-design table: Trace of an f/8 paraboloid with an
// aperture of 1e30 put a best focus of about 1e41 into bestFocus, Focus made
// it the back focal distance with an infinite display copy, and the listing
// then failed with an exception that ended the program.
#include <gtest/gtest.h>

#include "tests/support/design_invariants.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"

namespace {

const std::string PARALLEL_LIGHT = "    ************   PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE   *************";

TEST(RobustnessBestFocusRange, FocusBeyondTheDesignRangeIsReportedAsParallelLight) {
    ScriptedSession session("T<shot trace>F<shot focus>D<shot listing>");
    buildDesign(session.state().design, {{96, 1, 0, 48}, {0, 0, 0, 0}}, 1e30, 0.5);
    session.state().design.bestFocus = 47.5;
    ASSERT_EQ(session.run(), 0);

    const PcDisplay& trace = session.shot("trace");
    EXPECT_EQ(trace.rowText(1).substr(0, 76), PARALLEL_LIGHT) << screenDump(trace);
    // The failed Trace leaves the best focus of the one before; Focus applies that.
    const OpticalDesign& design = session.state().design;
    EXPECT_EQ(design.bestFocus, 47.5);
    EXPECT_EQ(design.surfaces[1].separation, 47.5);
    EXPECT_EQ(designInvariantViolation(design), "");
    const PcDisplay& listing = session.shot("listing");
    EXPECT_EQ(listing.rowText(4).substr(56, 6), " 47.5 ") << screenDump(listing);
}

}  // namespace
