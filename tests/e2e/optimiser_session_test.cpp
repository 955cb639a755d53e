// Whole-program sessions of the optimiser screen (Alt+O): the tilted
// example's secondary tilt marked and run for zero centre coma, the result
// kept (Trace then shows it) or declined (the design bit for bit as loaded),
// the focal surface's tilt run on the opening merit (the RMS wavefront),
// a run stopped with Escape, and the key without a design.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/optimiser.h"
#include "analysis/residual_table.h"
#include "tests/support/design_invariants.h"
#include "tests/support/scripted_session.h"

namespace {

const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";

// The tilted example loaded, the optimiser screen opened, the secondary's
// tilt marked (down one row, right two columns) and the merit turned twice,
// past the RMS spot radius to the centre's Coma'T.
const std::string MARK_SECONDARY_TILT_FOR_COMA =
    "Ltilted6<Enter><Alt-O><shot opened><Down><Right><Right> M<shot spots>M<shot marked>";

// The tilt of the secondary at which the tilted example's centre Coma'T
// vanishes, as the optimize command finds it (guide, section 11.5).
constexpr double COMA_FREE_TILT = -6.626367030;

struct Session {
    explicit Session(const std::string& script) : session(script) { session.state().designPathPrefix = EXAMPLES; }
    ScriptedSession session;
};

OpticalDesign loadedExample() {
    Session loaded("Ltilted6<Enter>");
    EXPECT_EQ(loaded.session.run(), 0);
    return loaded.session.state().design;
}

TEST(OptimiserSession, ScreenShowsTheSurfacesTheMarksAndTheMerit) {
    Session s(MARK_SECONDARY_TILT_FOR_COMA);
    ASSERT_EQ(s.session.run(), 0);
    const PcDisplay& opened = s.session.shot("opened");
    EXPECT_FALSE(opened.inGraphicsMode());
    EXPECT_EQ(textAt(opened, 1, 7, 72), "            OPTIMISE   mark the values that may vary              ") << screenDump(opened);
    EXPECT_EQ(opened.cell(1, 7).bg, 7) << "the title is black on light grey";
    EXPECT_EQ(textAt(opened, 3, 1, 67), "Surface #      Radius        CC            Tilt          Separation");
    // Surface 1 of the tilted example: radius 240, tilt 2.5, 60 to the secondary; the cursor on its radius.
    EXPECT_EQ(textAt(opened, 4, 8, 10), " 1 ") << screenDump(opened);
    EXPECT_EQ(textAt(opened, 4, 15, 19), " 240 ");
    EXPECT_EQ(opened.cell(4, 15).bg, 7) << "the cursor";
    EXPECT_EQ(textAt(opened, 4, 43, 47), " 2.5 ");
    EXPECT_EQ(textAt(opened, 22, 1, 41), "Merit (M): RMS wavefront over the field  ");
    EXPECT_EQ(textAt(s.session.shot("spots"), 22, 1, 41), "Merit (M): RMS spot radius over the field");
    // The focal surface has no separation.
    EXPECT_EQ(textAt(opened, 6, 56, 70), std::string(15, ' ')) << screenDump(opened);

    const PcDisplay& marked = s.session.shot("marked");
    EXPECT_EQ(textAt(marked, 5, 42, 42), "*") << screenDump(marked);
    EXPECT_EQ(textAt(marked, 5, 43, 46), "-5  ");
    EXPECT_EQ(marked.cell(5, 43).bg, 7) << "the cursor on the secondary's tilt";
    EXPECT_EQ(marked.cell(4, 15).bg, 0) << "and off the first radius";
    EXPECT_EQ(textAt(marked, 4, 42, 42), " ") << "nothing else is marked";
    EXPECT_EQ(textAt(marked, 22, 1, 41), "Merit (M): Coma'T = 0 at the field centre");
}

TEST(OptimiserSession, KeptDesignIsTheComaFreeOneThatTraceShows) {
    Session s(MARK_SECONDARY_TILT_FOR_COMA + "<Enter><shot asked>Y<shot kept>T<shot trace>D<shot listing>");
    ASSERT_EQ(s.session.run(), 0);
    const PcDisplay& asked = s.session.shot("asked");
    EXPECT_EQ(textAt(asked, 23, 1, 32), "Keep the optimised design (Y/N)?") << screenDump(asked);
    EXPECT_EQ(textAt(asked, 24, 1, 6), "Merit ") << screenDump(asked);
    const PcDisplay& kept = s.session.shot("kept");
    EXPECT_EQ(textAt(kept, 23, 5, 8), "Load") << "back at the text bar" << screenDump(kept);

    const OpticalDesign& design = s.session.state().design;
    EXPECT_NEAR(design.surface(2).tiltDeg, COMA_FREE_TILT, 1e-8);
    const ResidualTable table = computeResidualTable(design);
    ASSERT_FALSE(table.failure);
    EXPECT_LT(std::fabs(table.comaTangential), 1e-9);
    // Every other value as loaded.
    const OpticalDesign loaded = loadedExample();
    EXPECT_EQ(design.surface(1).tiltDeg, loaded.surface(1).tiltDeg);
    EXPECT_EQ(design.surface(1).separation, loaded.surface(1).separation);
    EXPECT_EQ(design.surface(2).radius, loaded.surface(2).radius);

    const PcDisplay& trace = s.session.shot("trace");
    const std::string coma = textAt(trace, 9, 14, 25);
    EXPECT_TRUE(coma == "    0.000000" || coma == "   -0.000000") << screenDump(trace);
    EXPECT_NE(textAt(s.session.shot("listing"), 5, 1, 80).find("-6.626367"), std::string::npos)
        << screenDump(s.session.shot("listing"));
}

// The merit the screen opens with is the optimiser's default, the RMS
// wavefront over the field: the focal surface's tilt marked and run gives the
// optimiser's own result for the same problem, the beam held clear.
TEST(OptimiserSession, OpeningMeritIsTheRmsWavefront) {
    Session s("Ltilted6<Enter><Alt-O><Down><Down><Right><Right> <Enter><shot asked>Y");
    ASSERT_EQ(s.session.run(), 0);
    const std::optional<OptimiserResult> expected =
        optimiseDesign(loadedExample(), {.variables = {{.variable = {DesignValue::Tilt, 3}}}, .minimumClearance = 0});
    ASSERT_TRUE(expected);
    EXPECT_EQ(operandName(expected->operands.front()), "WFE.centre");
    EXPECT_EQ(s.session.state().design.surface(3).tiltDeg, expected->design.surface(3).tiltDeg);
    EXPECT_NE(s.session.state().design.surface(3).tiltDeg, loadedExample().surface(3).tiltDeg);
}

TEST(OptimiserSession, DeclinedDesignStaysBitForBitAsItWas) {
    Session s(MARK_SECONDARY_TILT_FOR_COMA + "<Enter>N<shot declined>");
    ASSERT_EQ(s.session.run(), 0);
    EXPECT_TRUE(sameDesign(s.session.state().design, loadedExample()));
    const PcDisplay& declined = s.session.shot("declined");
    EXPECT_EQ(textAt(declined, 5, 43, 46), "-5  ") << "the table shows the design in memory" << screenDump(declined);
}

TEST(OptimiserSession, EscapeBeforeRunningLeavesTheDesign) {
    Session s("Ltilted6<Enter><Alt-O><Down><Right><Right> <Esc><shot left>");
    ASSERT_EQ(s.session.run(), 0);
    EXPECT_TRUE(sameDesign(s.session.state().design, loadedExample()));
    EXPECT_EQ(textAt(s.session.shot("left"), 23, 5, 8), "Load");
}

// Escape pressed during the first iteration: the run stops there and the best
// design so far, better than the start but short of the root, is offered.
TEST(OptimiserSession, EscapeMidRunKeepsTheBestSoFar) {
    Session s(MARK_SECONDARY_TILT_FOR_COMA + "<Enter><wait 0><Esc><shot asked>Y");
    ASSERT_EQ(s.session.run(), 0);
    const PcDisplay& asked = s.session.shot("asked");
    EXPECT_NE(textAt(asked, 24, 1, 80).find("(stopped)"), std::string::npos) << screenDump(asked);
    const double before = std::fabs(computeResidualTable(loadedExample()).comaTangential);
    const OpticalDesign& design = s.session.state().design;
    const double after = std::fabs(computeResidualTable(design).comaTangential);
    EXPECT_LT(after, before);
    EXPECT_GT(after, 1e-9) << "stopped short of the root";
    EXPECT_NE(textAt(asked, 24, 1, 80).find("after 1 iteration (stopped)"), std::string::npos) << screenDump(asked);
    EXPECT_NE(design.surface(2).tiltDeg, -5);
}

TEST(OptimiserSession, ReturnWithNothingMarkedBeepsAndStays) {
    Session s("Ltilted6<Enter><Alt-O><Enter><shot refused><Esc>");
    ASSERT_EQ(s.session.run(), 0);
    EXPECT_EQ(s.session.backEnd().beeps(), 1);
    const PcDisplay& refused = s.session.shot("refused");
    EXPECT_EQ(textAt(refused, 24, 1, 31), "Mark a value to vary with Space") << screenDump(refused);
    EXPECT_TRUE(sameDesign(s.session.state().design, loadedExample()));
}

TEST(OptimiserSession, KeyDoesNothingWithoutADesign) {
    Session s("<shot help><Alt-O><shot ignored>");
    ASSERT_EQ(s.session.run(), 0);
    const PcDisplay& help = s.session.shot("help");
    const PcDisplay& ignored = s.session.shot("ignored");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ignored.rowText(row), help.rowText(row)) << screenDump(ignored);
    EXPECT_FALSE(s.session.state().design.designLoaded);
}

TEST(OptimiserSession, OpensFromTheGraphicsBarAndBackToTheTextBar) {
    Session s("Ltilted6<Enter>P<Alt-O><shot opened><Esc><shot left>");
    ASSERT_EQ(s.session.run(), 0);
    EXPECT_FALSE(s.session.shot("opened").inGraphicsMode());
    EXPECT_EQ(textAt(s.session.shot("opened"), 3, 1, 9), "Surface #") << screenDump(s.session.shot("opened"));
    EXPECT_EQ(textAt(s.session.shot("left"), 23, 5, 8), "Load");
}

}  // namespace
