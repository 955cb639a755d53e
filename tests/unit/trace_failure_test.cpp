// The two failure reports, over a cleared screen, over a partial table and
// over a plot, and the restore of Trace's temporary changes on the way out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/ray_crossings.h"
#include "screens/residual_table_screen.h"
#include "tests/unit/trace_fixture.h"

namespace {

const std::string MISSES = "    *************   CANNOT TRACE - RAY MISSES SURFACE ENTIRELY   ***********";
const std::string PARALLEL = "    ************   PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE   *************";

// Rows 1, 3, .., 21 begin with the message; every other cell holds what `keep` says.
template <typename Keep>
void expectReport(const TraceRun& run, const std::string& message, Keep keep) {
    ASSERT_EQ(message.size(), 76u);
    for (int row = 1; row <= 25; ++row) {
        const std::string text = run.display().rowText(row);
        const bool messageRow = row % 2 == 1 && row <= 21;
        if (messageRow) {
            EXPECT_EQ(text.substr(0, 76), message) << "row " << row << run.screen();
            for (int column = 1; column <= 76; ++column) {
                EXPECT_EQ(run.display().cell(row, column).fg, 7) << row << "," << column;
                EXPECT_EQ(run.display().cell(row, column).bg, 0) << row << "," << column;
            }
        }
        EXPECT_EQ(text.substr(messageRow ? 76 : 0), keep(row).substr(messageRow ? 76 : 0)) << "row " << row
                                                                                          << run.screen();
    }
}

std::string blankRow(int) { return std::string(80, ' '); }

TEST(TraceFailure, ParallelLightOnTheClearedScreen) {
    // Only the focal plane, and a flat mirror: ray A leaves with l exactly 0.
    for (int count : {1, 2}) {
        TraceRun run;
        buildDesign(run.design(), std::vector<SurfaceValues>(static_cast<size_t>(count), SurfaceValues{0, 0, 0, 10}), 4,
                    0.5);
        run.design().bestFocus = 3.5;
        run.design().bestTilt = 1.5;
        EXPECT_EQ(run.trace(), MenuReturn::Text);
        expectReport(run, PARALLEL, blankRow);
        EXPECT_EQ(run.platform.beeps, 1);
        EXPECT_EQ(run.design().surfaceCount, count);
        EXPECT_EQ(run.design().bestFocus, 3.5);
        EXPECT_EQ(run.design().bestTilt, 1.5);
        EXPECT_EQ(run.state().menuSelection, TRACE_ITEM);
    }
}

TEST(TraceFailure, ParaxialImageOnAVertexReportsInLightGreyOverTheFrames) {
    // The primary's paraxial image falls on the flat secondary's vertex.
    TraceRun frames;
    drawCentreFrames(frames.state().display);
    TraceRun run;
    buildDesign(run.design(), {{64, 0, 0, 32}, {0, 0, 0, 20}, {0, 0, 0, 0}}, 4, 0.5);
    EXPECT_EQ(run.trace(), MenuReturn::Text);
    expectReport(run, PARALLEL, [&](int row) { return frames.display().rowText(row); });
    EXPECT_EQ(run.design().surfaceCount, 3);
}

TEST(TraceFailure, LaunchPlaneMissOnTheClearedScreen) {
    TraceRun run;
    buildDesign(run.design(), {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0);
    run.trace();
    expectReport(run, MISSES, blankRow);
    EXPECT_EQ(run.design().surfaceCount, 2);
}

TEST(TraceFailure, MissAtTheFieldEdgeKeepsThePartialTable) {
    // A small convex spherical secondary that the 10-degree field rays miss.
    TraceRun reference;
    buildDesign(reference.design(), {{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 0);
    reference.trace();

    TraceRun run;
    buildDesign(run.design(), {{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 10);
    run.design().bestTilt = 7.25;
    const OpticalDesign before = run.design();
    EXPECT_EQ(run.trace(), MenuReturn::Text);
    // The even rows hold the field-centre table, the same as without a field
    // angle, and the field boxes drawn before the miss.
    expectReport(run, MISSES, [&](int row) {
        if (row >= 14) return run.display().rowText(row);
        return reference.display().rowText(row);
    });
    EXPECT_EQ(textAt(run.display(), 14, 1, 16), std::string("\xDA") + std::string(10, '\xC4') + " - Fi");
    EXPECT_EQ(run.field(16, 2, 37), "") << run.screen();
    EXPECT_EQ(run.platform.beeps, 1);
    // bestFocus of this run stays; bestTilt is still the earlier one.
    EXPECT_EQ(run.design().bestFocus, reference.design().bestFocus);
    EXPECT_EQ(run.design().bestTilt, 7.25);
    EXPECT_EQ(run.design().surfaceCount, before.surfaceCount);
    EXPECT_EQ(run.state().menuSelection, TRACE_ITEM);
}

TEST(TraceFailure, MissInTheFieldDiameterPassRestoresTheFocalPlane) {
    // A focal surface of radius 1 that the field chief rays (1.3 from the axis) miss.
    TraceRun run;
    buildDesign(run.design(), {{100, 1, 0, 30}, {-60, 4, 0, 60}, {1, 0, 3, 0}}, 10, 0.5);
    run.design().bestTilt = 7.25;
    const OpticalDesign before = run.design();
    EXPECT_EQ(run.trace(), MenuReturn::Text);
    EXPECT_EQ(run.display().rowText(1).substr(0, 76), MISSES) << run.screen();
    // The tilts are printed on the even row 6 and the labels of the pass on row 8.
    EXPECT_EQ(textAt(run.display(), 6, 57, 78), "   0.000000   0.000000") << run.screen();
    EXPECT_EQ(textAt(run.display(), 8, 63, 76), "Field diameter");
    EXPECT_EQ(run.design().bestTilt, 0.0);
    EXPECT_NEAR(run.design().bestFocus, 60, 1e-9);

    const Surface& plane = run.design().surfaces[3];
    EXPECT_EQ(plane.tiltDeg, 3);
    EXPECT_EQ(plane.tiltSin, before.surfaces[3].tiltSin);
    EXPECT_EQ(plane.tiltCos, before.surfaces[3].tiltCos);
    EXPECT_EQ(run.design().surfaces[2].signedSeparation, before.surfaces[2].signedSeparation);
    EXPECT_EQ(run.design().surfaceCount, 3);
    EXPECT_EQ(run.state().menuSelection, TRACE_ITEM);
}

TEST(TraceFailure, MissDuringAPlotClearsTheGraphicsScreen) {
    TraceRun run;
    PcDisplay& d = run.state().display;
    ASSERT_TRUE(d.setMode(9));
    d.setPixel(100, 100);
    d.locate(2, 1);
    d.print("plot caption");
    EXPECT_EQ(showTraceFailure(run.state(), TraceFailureKind::RayMissesSurface), MenuReturn::Text);
    EXPECT_FALSE(d.inGraphicsMode());
    expectReport(run, MISSES, blankRow);
    EXPECT_EQ(run.platform.beeps, 1);
}

TEST(TraceFailure, ParallelLightKeepsTheScreenMode) {
    // Only a miss switches to text mode; in text mode nothing is cleared.
    TraceRun run;
    PcDisplay& d = run.state().display;
    for (int row = 1; row <= 25; ++row) {
        d.locate(row, 1);
        d.print(std::string(80, static_cast<char>('a' + row)));
    }
    showTraceFailure(run.state(), TraceFailureKind::ParallelLightExits);
    expectReport(run, PARALLEL, [](int row) { return std::string(80, static_cast<char>('a' + row)); });
}

TEST(RayCrossings, DepthsAndHeightsOfATracedRay) {
    // Through (1, 2, 3) with direction (-0.48, -0.6, 0.64): x = 0 at depth 3 + 4/3,
    // y = 0 at depth 3 + 2.1333.., where x is 1 - 0.48·(2/0.6).
    const Ray ray{1, 2, 3, -0.48, -0.6, 0.64};
    EXPECT_NEAR(xCrossingDepth(ray), 3 + 0.64 / 0.48, 1e-15);
    EXPECT_NEAR(yCrossingDepth(ray), 3 + 0.64 * 2 / 0.6, 1e-15);
    EXPECT_NEAR(yCrossingX(ray), 1 - 0.48 * 2 / 0.6, 1e-15);
    // Rays from x = +1 and x = -1 at depth 0 along x = 1 - 0.25·z and x = -1 + 0.5·z
    // cross at z = 8/3, x = 1/3.
    const Ray a{1, 0, 0, -0.25 / std::sqrt(1.0625), 0, 1 / std::sqrt(1.0625)};
    const Ray b{-1, 0, 0, 0.5 / std::sqrt(1.25), 0, 1 / std::sqrt(1.25)};
    const Crossing crossing = tangentialCrossing(tangentialRay(a), tangentialRay(b));
    EXPECT_NEAR(crossing.x, 1.0 / 3, 1e-14);
    EXPECT_NEAR(crossing.depth, 8.0 / 3, 1e-14);
}

TEST(RayCrossings, ZeroDivisorsEndTheCommand) {
    auto kindOf = [](auto computation) {
        try {
            computation();
        } catch (const TraceFailure& failure) {
            return failure.kind == TraceFailureKind::ParallelLightExits ? std::string("parallel") : std::string("misses");
        }
        return std::string("none");
    };
    const Ray parallelToAxis{1, 2, 3, 0, 0, 1};
    EXPECT_EQ(kindOf([&] { xCrossingDepth(parallelToAxis); }), "parallel");  // ray B's l
    EXPECT_EQ(kindOf([&] { yCrossingDepth(parallelToAxis); }), "parallel");  // ray S's m
    EXPECT_EQ(kindOf([&] { yCrossingX(parallelToAxis); }), "parallel");
    // A tangential pair leaving parallel to each other never crosses.
    const TangentialRay a{5, 0.1, 0.99};
    EXPECT_EQ(kindOf([&] { tangentialCrossing(a, a); }), "parallel");
    // Equal heights at the two field edges leave the image tilt undefined.
    EXPECT_EQ(kindOf([&] { imageTilt(0.1, 0.2, 0.5, 0.5); }), "parallel");
    // A chief ray at right angles to the axis never reaches the image.
    EXPECT_EQ(kindOf([&] { chiefRayComa(Ray{0, 0, 0, 1, 0, 0}, 1, 2, 0.5); }), "misses");
    EXPECT_EQ(kindOf([&] { parallelQuotient(1, 0); }), "parallel");  // the field diameter D
    EXPECT_EQ(kindOf([&] { parallelQuotient(0, -1); }), "none");
}

TEST(RayCrossings, ImageTiltBelowEpsIsExactlyZero) {
    EXPECT_EQ(imageTilt(1e-12, 0, 1, -1), 0.0);
    EXPECT_NEAR(imageTilt(0.2, 0, 1, -1), DEG_PER_RAD * std::atan(0.1), 1e-15);
}

}  // namespace
