// The optimiser against closed forms: the paraboloid, the Ritchey–Chrétien
// aplanat, the tilted secondary's coma-free tilt found by bisection; its
// bounds, ties, failed traces and global mode.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/focal_plane_positioning.h"
#include "analysis/optimiser.h"
#include "analysis/residual_table.h"
#include "design/design_changes.h"
#include "design/design_file.h"
#include "tests/support/design_builder.h"
#include "tests/support/shell_command.h"

namespace {

const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";

OpticalDesign example(const std::string& name) {
    const std::optional<OpticalDesign> design = parseDesignFile(fileContents(EXAMPLES + name + ".qd"), OpticalDesign{});
    EXPECT_TRUE(design.has_value()) << name;
    return design.value_or(OpticalDesign{});
}

OptimiserVariable vary(DesignValue value, int surface, std::optional<double> minimum = {},
                       std::optional<double> maximum = {}) {
    return {.variable = {value, surface}, .minimum = minimum, .maximum = maximum};
}

Operand target(std::string_view name, double value, double weight = 1) {
    Operand operand = operandNamed(name).value();
    operand.target = value;
    operand.weight = weight;
    return operand;
}

double residual(const OpticalDesign& design, std::string_view name) { return operandValue(design, target(name, 0)).value(); }

TEST(OptimiserOperands, EveryPrintedLabelNamesAnOperandAndBack) {
    for (const std::string& name : operandNames()) {
        const std::optional<Operand> operand = operandNamed(name);
        ASSERT_TRUE(operand) << name;
        EXPECT_EQ(operandName(*operand), name);
    }
    EXPECT_EQ(operandNamed("-field.AST'")->kind, OperandKind::FieldEdge);
    EXPECT_EQ(operandNamed("+field.Coma'T")->side, 1u);
    EXPECT_EQ(operandNamed("RMS.+x")->field, FieldPoint::PlusX);
    for (const char* unknown : {"coma'T", "-field", "-field.", "+field.F/ratio", "RMS.", "RMS.x", ""})
        EXPECT_FALSE(operandNamed(unknown)) << unknown;
}

// A spherical mirror of radius 100 at f/5 with its focal plane at the
// paraxial focus R/2: only the paraboloid (conic constant 1) images the axial
// point at infinity without aberration at its focus (the focal property of
// the parabola, Apollonius), so the centre's spot RMS has its one zero there.
TEST(Optimiser, SphereWithItsConicFreeBecomesTheParaboloid) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0);
    OptimiserProblem problem{.variables = {vary(DesignValue::ConicConstant, 1)}, .operands = {target("RMS.centre", 0)}};
    ASSERT_EQ(problemViolation(design, problem), "");
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->design.surface(1).conicConstant, 1, 1e-6);
    EXPECT_LT(result->meritAfter, 1e-9);
    EXPECT_GT(result->meritBefore, 1e-3);
    EXPECT_EQ(result->valuesAfter[0], result->design.surface(1).conicConstant);
    // The merit of a spot with target 0 is its RMS radius.
    EXPECT_NEAR(result->meritBefore, result->operandsBefore[0], 1e-15);
}

// The classical Cassegrain of the guide (m = 3, f1 = 32, e = 6, 8 inches)
// with both conics free, zero spherical aberration on the axis (LA'S) and
// zero coma at the field edge: the real-ray aplanat. Third-order theory gives
// the Ritchey–Chrétien conics (Schroeder, Astronomical Optics, 2nd ed.,
// the two-mirror chapter; the guide's rc8):
// K1 = 1 + 2(1 + β)/(m²(m − β)) and K2 = ((m + 1)/(m − 1))² + 2m(m + 1)/((m − β)(m − 1)³)
// in this program's sign (1 a paraboloid), β = e/f1.
TEST(Optimiser, ClassicalCassegrainBecomesTheRealRayAplanat) {
    const OpticalDesign design = example("cass8");
    const OptimiserProblem problem{
        .variables = {vary(DesignValue::ConicConstant, 1), vary(DesignValue::ConicConstant, 2)},
        .operands = {target("-field.Coma'T", 0), target("LA'S", 0)}};
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    const double m = 3, beta = 6.0 / 32;
    const double k1 = 1 + (2 * (1 + beta)) / (m * m * (m - beta));
    const double k2 = ((m + 1) / (m - 1)) * ((m + 1) / (m - 1)) + (2 * m * (m + 1)) / ((m - beta) * std::pow(m - 1, 3));
    const double c1 = result->design.surface(1).conicConstant;
    const double c2 = result->design.surface(2).conicConstant;
    std::printf("aplanat %.10f %.10f  rc %.10f %.10f merit %.3g iterations %zu evaluations %d\n", c1, c2, k1, k2,
                result->meritAfter, result->iterationMerits.size(), result->evaluations);
    EXPECT_LT(std::abs(residual(result->design, "-field.Coma'T")), 1e-12);
    EXPECT_LT(std::abs(residual(result->design, "LA'S")), 1e-12);
}

// Coma'T of the tilted example's centre as a function of the secondary's tilt.
double centreComaAtTilt(OpticalDesign design, double tiltDeg) {
    setTilt(design, 2, tiltDeg);
    return computeResidualTable(design).comaTangential;
}

TEST(Optimiser, TiltedSecondaryFindsTheCentreComaRootOfTheTable) {
    const OpticalDesign design = example("tilted6");
    // Bisection on the residual table itself, from a bracket around the root.
    double low = -12, high = -5;
    ASSERT_LT(centreComaAtTilt(design, low) * centreComaAtTilt(design, high), 0);
    for (int k = 0; k < 200 && high - low > 1e-13; ++k) {
        const double middle = (low + high) / 2;
        (centreComaAtTilt(design, middle) * centreComaAtTilt(design, high) > 0 ? high : low) = middle;
    }
    const OptimiserProblem problem{.variables = {vary(DesignValue::Tilt, 2)}, .operands = {target("Coma'T", 0)}};
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    const double focalLength = computeResidualTable(result->design).focalLengthTangential;
    std::printf("root %.12f optimised %.12f coma %.3g\n", low, result->valuesAfter[0], result->operandsAfter[0]);
    EXPECT_LT(std::abs(result->operandsAfter[0]), 1e-9 * focalLength);
    EXPECT_NEAR(result->valuesAfter[0], (low + high) / 2, 1e-7);
}

}  // namespace
