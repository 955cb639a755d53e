// The Trace command's residual table on the screen: the figures of a two-mirror system, the
// layout and colours, the field-angle-free table, and the restore of the design.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/residual_table.h"
#include "screens/residual_table_screen.h"
#include "tests/unit/trace_fixture.h"

namespace {

constexpr int BLACK = 0, GREY = 7, WHITE = 15;
constexpr double HALF_DEGREE = 0.5 / DEG_PER_RAD;

void expectColours(const TraceRun& run, int row, int first, int last, int fg, int bg) {
    for (int column = first; column <= last; ++column) {
        const PcDisplay::Cell& cell = run.display().cell(row, column);
        ASSERT_EQ(cell.fg, fg) << "row " << row << " column " << column << run.screen();
        ASSERT_EQ(cell.bg, bg) << "row " << row << " column " << column << run.screen();
    }
}

// Every design value the trace reads, as it was before the command.
void expectSameDesign(const OpticalDesign& before, const OpticalDesign& after) {
    ASSERT_EQ(after.surfaceCount, before.surfaceCount);
    for (int i = 1; i <= before.surfaceCount; ++i) {
        const Surface& b = before.surface(i);
        const Surface& a = after.surface(i);
        EXPECT_EQ(a.signedRadius, b.signedRadius) << "surface " << i;
        EXPECT_EQ(a.conicFactor, b.conicFactor) << "surface " << i;
        EXPECT_EQ(a.tiltDeg, b.tiltDeg) << "surface " << i;
        EXPECT_EQ(a.tiltSin, b.tiltSin) << "surface " << i;
        EXPECT_EQ(a.tiltCos, b.tiltCos) << "surface " << i;
        EXPECT_EQ(a.signedSeparation, b.signedSeparation) << "surface " << i;
        EXPECT_EQ(a.separation, b.separation) << "surface " << i;
    }
}

OpticalDesign cassegrainDesign() {
    OpticalDesign design;
    buildCassegrain(design);
    return design;
}

TEST(ResidualTable, TwoMirrorSystemFreeOfSphericalAberration) {
    TraceRun run;
    buildCassegrain(run.design());
    run.design().bestTilt = 7.25;
    const OpticalDesign before = run.design();
    EXPECT_EQ(run.trace(), MenuReturn::TextAfterFlush);

    // Field centre: no astigmatism, coma or longitudinal aberration, every focus at 60.
    EXPECT_EQ(run.display().rowText(3).substr(0, 51), "\xB3    0.000000   60.000000   60.000000             \xB3")
        << run.screen();
    EXPECT_EQ(run.display().rowText(6).substr(0, 51), "\xB3    0.000000   60.000000   60.000000             \xB3")
        << run.screen();
    EXPECT_EQ(run.display().rowText(9).substr(0, 51), "\xB3    0.000000    0.000000    0.000000    0.000000 \xB3")
        << run.screen();
    EXPECT_EQ(run.field(3, 56, 67), "60.000000");
    EXPECT_NEAR(run.design().bestFocus, 60, 1e-9);

    // h/sin u' of a classical two-mirror system is that of its equivalent
    // paraboloid of focal length 150: f + h²/(4f).
    const double focalLength = 150 + 25.0 / 600;
    EXPECT_NEAR(run.number(12, 2, 13), focalLength, 1e-6);
    EXPECT_NEAR(run.number(12, 14, 25), focalLength, 1e-6);
    EXPECT_NEAR(run.number(12, 26, 37), focalLength / 10, 1e-6);
    const double sinU = 5 / focalLength;
    EXPECT_NEAR(run.number(12, 38, 49), static_cast<double>(8.8e-05f) / (sinU * sinU), 1e-6);

    // Both field edges alike, no tilt of the image surface, no anamorphism.
    EXPECT_EQ(textAt(run.display(), 16, 2, 36), textAt(run.display(), 16, 44, 78)) << run.screen();
    EXPECT_EQ(textAt(run.display(), 19, 2, 24), textAt(run.display(), 19, 44, 66)) << run.screen();
    EXPECT_EQ(textAt(run.display(), 6, 57, 78), "   0.000000   0.000000") << run.screen();
    EXPECT_EQ(run.field(3, 68, 78), "0.000000");
    EXPECT_EQ(run.design().bestTilt, 0.0);
    EXPECT_EQ(run.field(12, 65, 73), "0.000 %");

    // Third-order coma of the equivalent paraboloid: sagittal θh²/(4f), tangential three times that.
    const double sagittalComa = HALF_DEGREE * 25 / (4 * 150);
    EXPECT_NEAR(std::fabs(run.number(19, 2, 12)), sagittalComa, 0.02 * sagittalComa);
    EXPECT_NEAR(std::fabs(run.number(19, 13, 24)), 3 * sagittalComa, 0.02 * 3 * sagittalComa);
    // The field chief rays land 150·tan θ from the axis, up to distortion.
    EXPECT_NEAR(run.number(9, 63, 73), 2 * 150 * std::tan(HALF_DEGREE), 5e-4);

    expectSameDesign(before, run.design());
    EXPECT_EQ(run.state().menuSelection, TRACE_ITEM);
}

TEST(ResidualTable, LayoutAndColours) {
    TraceRun run;
    buildCassegrain(run.design());
    run.trace();
    const PcDisplay& d = run.display();
    const std::string hLine(80, static_cast<char>(196));
    auto line = [&](int n) { return hLine.substr(0, static_cast<size_t>(n)); };
    using namespace std::string_literals;

    EXPECT_EQ(d.rowText(1), "\xDA"s + line(17) + " Field center " + line(18) + "\xBF   \xDA" + line(6) + " Focal plane " +
                                line(5) + "\xBF")
        << run.screen();
    EXPECT_EQ(textAt(d, 7, 51, 80), "\xB3   \xC0"s + line(24) + "\xD9") << run.screen();
    EXPECT_EQ(textAt(d, 13, 1, 51), "\xC0"s + line(49) + "\xD9") << run.screen();
    EXPECT_EQ(d.rowText(14), "\xDA"s + line(10) + " - Field angle " + line(11) + "\xBF    \xDA" + line(10) +
                                 " + Field angle " + line(11) + "\xBF")
        << run.screen();
    EXPECT_EQ(d.rowText(20), "\xC0"s + line(36) + "\xD9    \xC0" + line(36) + "\xD9") << run.screen();
    for (int row = 2; row <= 12; ++row) {
        EXPECT_EQ(d.cell(row, 1).ch, 179) << "row " << row << run.screen();
        EXPECT_EQ(d.cell(row, 51).ch, 179) << "row " << row << run.screen();
    }
    for (int row = 15; row <= 19; ++row)
        for (int column : {1, 38, 43, 80}) EXPECT_EQ(d.cell(row, column).ch, 179) << row << "," << column;

    EXPECT_EQ(textAt(d, 2, 8, 34), "ast'        l's         l't");
    EXPECT_EQ(textAt(d, 2, 61, 76), "B.F.L.      TILT");
    EXPECT_EQ(textAt(d, 5, 8, 34), "AST'        L'S         L'T");
    EXPECT_EQ(textAt(d, 5, 61, 77), "Tilt'S     Tilt'T");
    EXPECT_EQ(textAt(d, 8, 8, 47), "Coma'S      Coma'T      LA'S        LA'T");
    EXPECT_EQ(textAt(d, 8, 63, 76), "Field diameter");
    EXPECT_EQ(textAt(d, 11, 6, 49), "Focus'S     Focus'T     F/ratio     LA'toler");
    EXPECT_EQ(textAt(d, 11, 65, 75), "Anamorphism");
    EXPECT_EQ(textAt(d, 15, 7, 33), "AST'        X'S         X'T");
    EXPECT_EQ(textAt(d, 15, 49, 75), "AST'        X'S         X'T");
    EXPECT_EQ(textAt(d, 18, 7, 24), "Coma'S      Coma'T");
    EXPECT_EQ(textAt(d, 18, 49, 66), "Coma'S      Coma'T");
    // Fields end where the layout puts them.
    for (auto [row, last] : {std::pair{3, 37}, {6, 37}, {9, 49}, {12, 49}, {16, 36}, {19, 24}}) {
        EXPECT_NE(d.cell(row, last).ch, ' ') << row << run.screen();
        EXPECT_EQ(d.cell(row, last + 1).ch, ' ') << row << run.screen();
    }
    EXPECT_EQ(d.cell(3, 67).ch, '0');
    EXPECT_EQ(d.cell(3, 78).ch, '0');
    EXPECT_EQ(d.cell(9, 73).ch != ' ' && d.cell(9, 74).ch == ' ', true);
    EXPECT_EQ(textAt(d, 12, 71, 73), "0 %");

    // Frames white, highlighted labels black on grey, the rest grey on black.
    expectColours(run, 1, 1, 51, WHITE, BLACK);
    expectColours(run, 1, 55, 80, WHITE, BLACK);
    expectColours(run, 7, 55, 80, WHITE, BLACK);
    expectColours(run, 13, 1, 51, WHITE, BLACK);
    for (int row : {14, 20}) {
        expectColours(run, row, 1, 38, WHITE, BLACK);
        expectColours(run, row, 43, 80, WHITE, BLACK);
    }
    for (auto [row, column] : {std::pair{2, 1}, {6, 55}, {6, 80}, {10, 51}, {17, 38}, {17, 43}})
        EXPECT_EQ(d.cell(row, column).fg, WHITE) << row << "," << column;
    expectColours(run, 2, 8, 11, BLACK, GREY);
    expectColours(run, 2, 12, 34, GREY, BLACK);
    expectColours(run, 5, 8, 11, BLACK, GREY);
    expectColours(run, 8, 8, 13, BLACK, GREY);
    expectColours(run, 8, 14, 19, GREY, BLACK);
    expectColours(run, 8, 20, 25, BLACK, GREY);
    expectColours(run, 8, 26, 47, GREY, BLACK);
    expectColours(run, 8, 63, 76, WHITE, BLACK);
    expectColours(run, 11, 65, 75, WHITE, BLACK);
    expectColours(run, 2, 61, 76, GREY, BLACK);
    for (int row : {3, 6, 9, 12, 16, 19}) expectColours(run, row, 2, 37, GREY, BLACK);
    expectColours(run, 9, 63, 73, GREY, BLACK);
    expectColours(run, 12, 65, 73, GREY, BLACK);
    EXPECT_EQ(d.foreground(), GREY);
    EXPECT_EQ(d.background(), BLACK);
}

TEST(ResidualTable, ParaboloidWithoutFieldAngle) {
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 0, 50}, {0, 0, 0, 0}}, 6, 0);
    run.design().bestTilt = 7.25;
    const OpticalDesign before = run.design();
    EXPECT_EQ(run.trace(), MenuReturn::TextAfterFlush);

    // No longitudinal aberration: every focus, and so the best one, at the paraxial 48.
    EXPECT_EQ(textAt(run.display(), 3, 2, 37), "    0.000000   48.000000   48.000000") << run.screen();
    EXPECT_EQ(textAt(run.display(), 6, 2, 37), "    0.000000   48.000000   48.000000") << run.screen();
    EXPECT_EQ(run.field(9, 26, 37), "0.000000");
    EXPECT_EQ(run.field(9, 38, 49), "0.000000");
    EXPECT_NEAR(run.design().bestFocus, 48, 1e-12);
    EXPECT_NEAR(run.number(12, 14, 25), 48 + 9.0 / (4 * 48), 1e-6);

    // The table ends after row 12: no field boxes, no tilt, bestTilt kept.
    for (int row = 14; row <= 22; ++row) EXPECT_EQ(run.field(row, 1, 80), "") << run.screen();
    EXPECT_EQ(run.field(2, 67, 80), "\xB3");
    EXPECT_EQ(run.field(5, 56, 79), "");
    EXPECT_EQ(run.field(8, 52, 80), "");
    EXPECT_EQ(run.design().bestTilt, 7.25);
    expectSameDesign(before, run.design());
}

TEST(ResidualTable, TiltedSystemHasImageTiltAndAnamorphism) {
    // An unobstructed two-mirror system with tilted mirrors and a tilted focal plane.
    TraceRun run;
    buildDesign(run.design(), {{96, 1, 10, 48}, {-20, 0, 5, 20}, {0, 0, 2, 0}}, 6, 0.5);
    const OpticalDesign before = run.design();
    EXPECT_EQ(run.trace(), MenuReturn::TextAfterFlush);

    const double tiltS = run.number(6, 57, 67);
    const double tiltT = run.number(6, 68, 78);
    EXPECT_GT(std::fabs(run.design().bestTilt), 0.1) << run.screen();
    EXPECT_NEAR(run.number(3, 68, 78), (tiltS + tiltT) / 2, 1.5e-6);
    EXPECT_NEAR(run.design().bestTilt, (tiltS + tiltT) / 2, 1.5e-6);
    EXPECT_NE(run.field(12, 65, 73), "0.000 %");
    EXPECT_NE(run.field(3, 2, 13), "0.000000");  // paraxial astigmatism of the tilts
    // The sides differ without symmetry.
    EXPECT_NE(textAt(run.display(), 16, 2, 36), textAt(run.display(), 16, 44, 78));

    // The focal plane and its tilt are back as they were, the sine and cosine copied back.
    expectSameDesign(before, run.design());
    EXPECT_EQ(run.state().menuSelection, TRACE_ITEM);
}

TEST(ResidualTable, PrintsAFocalLengthTooWideForItsField) {
    // A paraboloid of focal length 100000: "%" before the value, the row's fields shifted.
    TraceRun run;
    buildDesign(run.design(), {{200000, 1, 0, 100000}, {0, 0, 0, 0}}, 2, 0);
    run.trace();
    EXPECT_EQ(textAt(run.display(), 3, 2, 41), "    0.000000%100000.000000%100000.000000") << run.screen();
}

// Designs that divide by zero or overflow somewhere: each ends in one of the
// two reports, and nothing undefined or infinite is ever printed.
TEST(ResidualTable, DegenerateDesignsEndInAReportWithoutNanOrInf) {
    struct Case {
        const char* name;
        std::vector<SurfaceValues> surfaces;
        double aperture, field;
        // A value beyond single precision, which no entry or file can give, put in by hand.
        void (*beyondRange)(OpticalDesign&) = nullptr;
    };
    const std::vector<Case> cases = {
        {"only the focal plane", {{0, 0, 0, 0}}, 4, 0.5},
        {"flat mirror", {{0, 0, 20, 10}, {0, 0, 0, 0}}, 4, 0.5},
        {"zero aperture", {{96, 1, 0, 48}, {0, 0, 0, 0}}, 0, 0.5},
        {"huge aperture", {{96, 1, 0, 48}, {0, 0, 0, 0}}, 4, 0.5,
         [](OpticalDesign& d) {
             d.aperture = 1e300;
             deriveAperture(d);
         }},
        {"huge radius", {{96, 0.5, 0, 48}, {0, 0, 0, 0}}, 4, 0.5,
         [](OpticalDesign& d) {
             d.surface(1).radius = 1e305;
             deriveRadius(d, 1);
             deriveCurvature(d, 1);
         }},
        {"image on the secondary", {{64, 0, 0, 32}, {0, 0, 0, 20}, {0, 0, 0, 0}}, 4, 0.5},
        {"sphere smaller than the beam", {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0},
        {"right-angle field", {{96, 1, 0, 48}, {0, 0, 0, 0}}, 4, 90},
    };
    for (const Case& c : cases) {
        TraceRun run;
        buildDesign(run.design(), c.surfaces, c.aperture, c.field);
        if (c.beyondRange) c.beyondRange(run.design());
        EXPECT_EQ(run.trace(), MenuReturn::Text) << c.name << run.screen();
        EXPECT_EQ(run.platform.beeps, 1) << c.name;
        const std::string first = run.field(1, 1, 76);
        EXPECT_TRUE(first.find("CANNOT TRACE") != std::string::npos ||
                    first.find("PARALLEL LIGHT EXITS") != std::string::npos)
            << c.name << run.screen();
        for (int row = 1; row <= 25; ++row) {
            std::string text = run.display().rowText(row);
            for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(text.find("nan"), std::string::npos) << c.name << run.screen();
            EXPECT_EQ(text.find("inf"), std::string::npos) << c.name << run.screen();
        }
        EXPECT_EQ(run.design().surfaceCount, static_cast<int16_t>(c.surfaces.size())) << c.name;
        EXPECT_TRUE(std::isfinite(run.design().bestFocus)) << c.name;
        EXPECT_TRUE(std::isfinite(run.design().bestTilt)) << c.name;
    }
}

// The screen prints a record up to the step it reached and stops before a
// value that is not finite: the rest of that row and the labels after it stay blank.
TEST(ResidualTable, PrintingStopsBeforeAValueThatIsNotFinite) {
    ResidualTable table = computeResidualTable(cassegrainDesign());
    ASSERT_FALSE(table.failure);
    table.comaTangential = std::numeric_limits<double>::infinity();
    table.reached = ResidualStep::CentreComa;
    table.failure = ResidualFailure{TraceFailureKind::ParallelLightExits, ResidualStep::CentreComa};
    TraceRun run;
    printResidualTable(run.state().display, table);
    EXPECT_EQ(textAt(run.display(), 8, 8, 13), "Coma'S") << run.screen();
    EXPECT_EQ(textAt(run.display(), 9, 2, 13), "    0.000000") << run.screen();
    EXPECT_EQ(textAt(run.display(), 9, 14, 49), std::string(36, ' ')) << run.screen();
    EXPECT_EQ(textAt(run.display(), 11, 2, 49), std::string(48, ' ')) << run.screen();
    EXPECT_EQ(textAt(run.display(), 12, 2, 49), std::string(48, ' ')) << run.screen();
}

}  // namespace
