// The optimiser against closed forms: the paraboloid, the paraxial focus,
// the spherical aberration of a sphere, the Ritchey–Chrétien aplanat, the
// tilted secondary's coma-free tilt found by bisection; its bounds, ties,
// failed traces and global mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/focal_plane_positioning.h"
#include "analysis/optimiser.h"
#include "analysis/residual_table.h"
#include "analysis/wavefront.h"
#include "analysis/workshop_figures.h"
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
    EXPECT_EQ(operandNamed("WFE.-y")->kind, OperandKind::WavefrontRms);
    EXPECT_EQ(operandNamed("WFE.-y")->field, FieldPoint::Y);
    EXPECT_EQ(operandNamed("Strehl.centre")->kind, OperandKind::Strehl);
    for (const char* unknown : {"coma'T", "-field", "-field.", "+field.F/ratio", "RMS.", "RMS.x", "WFE.", "Strehl.x", ""})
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

// The same sphere under the default merit, the RMS wavefront at the field
// centre alone (no field angle): the paraboloid's wavefront is flat, so the
// merit falls to zero at conic 1 as well.
TEST(Optimiser, DefaultMeritTakesTheSphereToTheParaboloid) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0);
    const std::optional<OptimiserResult> result = optimiseDesign(design, {.variables = {vary(DesignValue::ConicConstant, 1)}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->operands.size(), 1u);
    EXPECT_EQ(operandName(result->operands[0]), "WFE.centre");
    EXPECT_NEAR(result->design.surface(1).conicConstant, 1, 1e-6);
    EXPECT_LT(result->meritAfter, 1e-6);
    EXPECT_GT(result->meritBefore, 0.1);
}

// Targets other than zero are met as single terms. A sphere of radius 100 at
// f/10 has W040 = h⁴/(4R³) = 0.44 wave, an RMS of 0.13 wave and a Strehl ratio
// of 0.5; its conic finds a Strehl ratio of 0.8 (Maréchal's criterion, λ/14
// RMS) and an RMS of 0.05 wave on the way to the paraboloid, where the
// aberration, proportional to 1 - conic, has gone down to that.
TEST(Optimiser, WavefrontTargetsAreMet) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 5, 0);
    ASSERT_LT(operandValue(design, target("Strehl.centre", 0)).value(), 0.6);
    for (const auto& [name, value] : {std::pair{"Strehl.centre", 0.8}, std::pair{"WFE.centre", 0.05}}) {
        const OptimiserProblem problem{.variables = {vary(DesignValue::ConicConstant, 1)}, .operands = {target(name, value)}};
        const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
        ASSERT_TRUE(result) << name;
        EXPECT_NEAR(result->operandsAfter[0], value, 1e-9) << name;
        EXPECT_GT(result->valuesAfter[0], 0) << name;
        EXPECT_LT(result->valuesAfter[0], 1) << name;
    }
}

// A paraboloid (R = 100, f = 50) with its focal plane 0.5 beyond the focus and
// the focus free: pure defocus, which vanishes at the paraxial focus f = R/2,
// the paraboloid's one perfect image of the axial point.
TEST(Optimiser, DefaultMeritBringsADefocusedParaboloidToItsFocus) {
    OpticalDesign design;
    buildDesign(design, {{100, 1, 0, 50.5}, {0, 0, 0, 0}}, 10, 0);
    const std::optional<OptimiserResult> result = optimiseDesign(design, {.variables = {vary(DesignValue::Separation, 1)}});
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->design.surface(1).separation, 50, 1e-6);
    EXPECT_LT(result->meritAfter, 1e-6);
}

// A sphere of radius R = 2f at its paraxial focus has W040 = h⁴/(4R³)
// (Schroeder, Astronomical Optics, §5.1), whose RMS over the disc about its
// piston is W040·√(4/45); the Strehl operand is Maréchal's exp(-(2πσ)²) of
// that RMS. The optimiser's 32-cell sampling runs low by up to 1 % (0.9 %
// here, where the report's 128 cells come within 0.5 %): it meets the closed
// form, and the report's figure on every example (0.3 to 0.8 % low), within
// 1 %, or 1e-4 waves where the wavefront is all but flat.
TEST(OptimiserOperands, WavefrontOperandsAreTheReportsAtACoarserSampling) {
    OpticalDesign sphere;
    const double f = 80, h = 5;
    buildDesign(sphere, {{2 * f, 0, 0, f}, {0, 0, 0, 0}}, 2 * h, 0);
    const double w040 = std::pow(h, 4) / (4 * std::pow(2 * f, 3)) / DEFAULT_WAVELENGTH_INCH;
    const double rms = operandValue(sphere, target("WFE.centre", 0)).value();
    EXPECT_NEAR(rms / (w040 * std::sqrt(4.0 / 45)), 1, 0.01);
    const double sigma = 2 * std::numbers::pi * rms;
    EXPECT_DOUBLE_EQ(operandValue(sphere, target("Strehl.centre", 0)).value(), std::exp(-(sigma * sigma)));
    for (const char* name : {"newton8", "cass8", "rc8", "tilted6"}) {
        const OpticalDesign design = example(name);
        const std::optional<WavefrontAnalysis> report = analyseWavefront(design, WavefrontSampling{});
        ASSERT_TRUE(report) << name;
        for (const FieldWavefront& field : report->fields) {
            const Operand wfe{.kind = OperandKind::WavefrontRms, .field = field.field};
            // Flat wavefronts (the paraboloids' centres, 1e-10 waves) differ by their rounding.
            EXPECT_NEAR(operandValue(design, wfe).value(), field.rmsWaves, std::max(0.01 * field.rmsWaves, 1e-4))
                << name << " " << operandName(wfe);
        }
    }
}

// The optimiser's sampling leaves out the image figures and nothing else: the
// wavefront, its Strehl ratio by Maréchal and the pupil function are those of
// the full analysis at the same cells, bit for bit.
TEST(OptimiserOperands, WavefrontWithoutImageFiguresIsTheSameWavefront) {
    const OpticalDesign design = example("cass8");
    WavefrontSampling full;
    full.pupilCells = OPTIMISER_PUPIL_CELLS;
    full.psfGrid = 2 * OPTIMISER_PUPIL_CELLS;
    const std::optional<WavefrontAnalysis> withImage = analyseWavefront(design, full);
    const std::optional<WavefrontAnalysis> without = analyseWavefront(design, optimiserWavefrontSampling());
    ASSERT_TRUE(withImage && without);
    ASSERT_EQ(without->fields.size(), withImage->fields.size());
    for (size_t i = 0; i < without->fields.size(); ++i) {
        const FieldWavefront& a = without->fields[i];
        const FieldWavefront& b = withImage->fields[i];
        EXPECT_EQ(a.rmsWaves, b.rmsWaves);
        EXPECT_EQ(a.strehlMarechal, b.strehlMarechal);
        EXPECT_EQ(a.obstructedFraction, b.obstructedFraction);
        EXPECT_EQ(a.pupil.amplitude, b.pupil.amplitude);
        EXPECT_EQ(a.pupil.opdWaves, b.pupil.opdWaves);
        EXPECT_TRUE(a.image.intensity.empty());
        EXPECT_FALSE(b.image.intensity.empty());
    }
}

// The default merit's least-squares terms are each pupil cell's wavefront
// error by the root of its share of the area, so the merit is the root mean
// square of the field points' RMS wavefronts.
TEST(OptimiserOperands, DefaultMeritIsTheRootMeanSquareOfTheFieldsRmsWavefront) {
    const OpticalDesign design = example("tilted6");
    const std::vector<Operand> merit = defaultMerit(design);
    ASSERT_EQ(merit.size(), 5u);
    double squares = 0;
    for (const Operand& o : merit) squares += std::pow(operandValue(design, o).value(), 2);
    EXPECT_NEAR(designMerit(design, {}).value() / std::sqrt(squares / 5), 1, 1e-12);
    OpticalDesign centreOnly = design;
    setFieldAngle(centreOnly, 0);
    ASSERT_EQ(defaultMerit(centreOnly).size(), 1u);
    EXPECT_NEAR(designMerit(centreOnly, {}).value(), operandValue(centreOnly, target("WFE.centre", 0)).value(), 1e-12);
    EXPECT_NE(problemViolation(centreOnly, {.variables = {vary(DesignValue::Tilt, 2)}, .operands = {target("Strehl.-x", 0.8)}}), "");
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
    // The next order of the aberrations is smaller than the third by about
    // (h/R1)² = (4/64)² = 0.0039: the real-ray conics lie within that fraction
    // of the closed form (they differ by 5e-4 and 1.3e-3 of it).
    const double order = (4.0 / 64) * (4.0 / 64);
    EXPECT_NEAR(c1, k1, order * k1);
    EXPECT_NEAR(c2, k2, order * k2);
    EXPECT_GT(std::abs(c1 - k1), 1e-5);  // the real-ray aplanat, not the third-order one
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
    EXPECT_LT(std::abs(result->operandsAfter[0]), 1e-9 * focalLength);
    EXPECT_NEAR(result->valuesAfter[0], (low + high) / 2, 1e-7);
}

// Only the focal surface's tilt free, on the field points' RMS spot radius
// and on the default merit, their RMS wavefront: each within 0.02 degree of
// the tilt Focus takes from the table (the mean of the sagittal and
// tangential image tilts from the marginal rays' foci). They differ because
// the table's tilt is that of a line through two foci per edge, while the
// spot radius weighs every ray's distance on the focal surface and the
// wavefront every ray's path, the y field's included.
TEST(Optimiser, FocalSurfaceTiltNearTheTiltOfFocus) {
    OpticalDesign design = example("tilted6");
    const double focusTilt = computeResidualTable(design).bestTilt;  // -3.7491
    setTilt(design, 3, 0);
    // -3.7329 on the spot radius, -3.7355 on the wavefront.
    for (const std::vector<Operand>& merit : {spotMerit(design), std::vector<Operand>{}}) {
        const OptimiserProblem problem{.variables = {vary(DesignValue::Tilt, 3)}, .operands = merit};
        const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
        ASSERT_TRUE(result);
        EXPECT_NEAR(result->valuesAfter[0], focusTilt, 0.02) << operandName(result->operands[0]);
        EXPECT_GT(std::abs(result->valuesAfter[0] - focusTilt), 1e-3);
        EXPECT_LT(result->meritAfter, result->meritBefore);
    }
}

TEST(Optimiser, BoundsHoldTheValueShortOfTheRoot) {
    const OpticalDesign design = example("tilted6");
    // The coma-free tilt lies at -6.63 degrees, beyond the lower bound.
    const OptimiserProblem problem{.variables = {vary(DesignValue::Tilt, 2, -5.5, -4)}, .operands = {target("Coma'T", 0)}};
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    EXPECT_GE(result->valuesAfter[0], -5.5);
    EXPECT_LE(result->valuesAfter[0], -4);
    EXPECT_NEAR(result->valuesAfter[0], -5.5, 1e-6);
    EXPECT_LT(result->meritAfter, result->meritBefore);
}

TEST(Optimiser, TiedVariableFollowsItsMaster) {
    const OpticalDesign design = example("tilted6");
    OptimiserVariable tied{.variable = {DesignValue::Tilt, 2}, .master = DesignVariable{DesignValue::Tilt, 1}, .factor = -2};
    const OptimiserProblem problem{.variables = {vary(DesignValue::Tilt, 1), tied}, .operands = {target("Coma'T", 0.0005)}};
    ASSERT_EQ(problemViolation(design, problem), "");
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    EXPECT_NE(result->valuesAfter[0], 2.5);
    EXPECT_EQ(result->design.surface(2).tiltDeg, -2 * result->design.surface(1).tiltDeg);
    EXPECT_NEAR(result->operandsAfter[0], 0.0005, 1e-12);
}

TEST(Optimiser, ProblemsItRefuses) {
    const OpticalDesign design = example("tilted6");
    const auto violation = [&design](std::vector<OptimiserVariable> variables, std::vector<Operand> operands = {}) {
        return problemViolation(design, {.variables = std::move(variables), .operands = std::move(operands)});
    };
    EXPECT_NE(violation({vary(DesignValue::Tilt, 4)}), "");
    EXPECT_NE(violation({vary(DesignValue::Separation, 3)}), "");
    EXPECT_NE(violation({vary(DesignValue::Tilt, 2), vary(DesignValue::Tilt, 2)}), "");
    EXPECT_NE(violation({vary(DesignValue::Tilt, 2, -4, -3)}), "");  // the design's -5 is outside
    EXPECT_NE(violation({{.variable = {DesignValue::Tilt, 2}, .master = DesignVariable{DesignValue::Tilt, 1}}}), "");
    OpticalDesign centreOnly = design;
    setFieldAngle(centreOnly, 0);
    EXPECT_NE(problemViolation(centreOnly, {.variables = {vary(DesignValue::Tilt, 2)}, .operands = {target("-field.AST'", 0)}}), "");
}

// A mirror of radius 100 and aperture 10 asked for f/0.2: the radius that
// gives it (4) is smaller than the beam, whose rays then miss the sphere, so
// the solver meets designs that do not trace on its way down.
TEST(Optimiser, DesignThatFailsToTraceIsNeverReturned) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0);
    const OptimiserProblem problem{.variables = {vary(DesignValue::Radius, 1), vary(DesignValue::Separation, 1)},
                                   .operands = {target("F/ratio", 0.2), target("LA'S", 0)}};
    const std::optional<OptimiserResult> result = optimiseDesign(design, problem);
    ASSERT_TRUE(result);
    EXPECT_FALSE(computeResidualTable(result->design).failure);
    EXPECT_GT(result->design.surface(1).radius, 5);
    EXPECT_LT(result->meritAfter, result->meritBefore);
    // The starting design that does not trace gives nothing.
    OpticalDesign failing;
    buildDesign(failing, {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0);
    EXPECT_FALSE(optimiseDesign(failing, problem));
}

// The tilted example with its secondary at +5 degrees: its centre
// astigmatism vanishes at +5 and at -5 (|tilt 2| = 2 tilt 1 for mirrors of
// equal radius), and the coma that remains is smaller on the -5 side, where
// the two mirrors' coma partly cancel. One start stays in the higher minimum.
TEST(Optimiser, GlobalModeFindsTheLowerOfTwoMinima) {
    OpticalDesign design = example("tilted6");
    setTilt(design, 2, 5);
    OptimiserProblem problem{.variables = {vary(DesignValue::Tilt, 2, -10, 10)},
                             .operands = {target("ast'", 0), target("Coma'T", 0)}};
    const std::optional<OptimiserResult> local = optimiseDesign(design, problem);
    problem.starts = 16;
    const std::optional<OptimiserResult> global = optimiseDesign(design, problem);
    ASSERT_TRUE(local && global);
    EXPECT_GT(local->valuesAfter[0], 0);
    EXPECT_LT(global->valuesAfter[0], 0);
    EXPECT_LT(global->meritAfter, local->meritAfter / 2);
    // The same starts one after the other give the same result.
    const std::optional<OptimiserResult> serial = optimiseDesign(design, problem, {.parallel = false});
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->valuesAfter, global->valuesAfter);
    EXPECT_EQ(serial->meritAfter, global->meritAfter);
    EXPECT_EQ(serial->bestStart, global->bestStart);
}

TEST(Optimiser, StopKeepsTheStartingDesignWhenAskedBeforeTheFirstStep) {
    const OpticalDesign design = example("tilted6");
    const std::atomic<bool> stop{true};
    const std::optional<OptimiserResult> result = optimiseDesign(
        design, {.variables = {vary(DesignValue::Tilt, 2)}, .operands = {target("Coma'T", 0)}}, {.stop = &stop});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stopped);
    EXPECT_EQ(result->valuesAfter[0], -5);
}

// The clearance the optimiser holds is the workshop figures' own computation
// at a coarser sampling. In a design folded in one plane the nearest points
// of the beam and of the rims lie in that plane, at the first and the middle
// point of every rim of an even count, so the coarse sampling gives the
// tilted example's figure (0.308502 over the field) exactly.
TEST(Optimiser, ClearanceIsTheWorkshopFiguresAtACoarserSampling) {
    const OpticalDesign design = example("tilted6");
    const std::optional<WorkshopFigures> figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures && figures->clearance);
    EXPECT_EQ(incomingBeamClearance(design, fieldClearanceSampling(design)), figures->clearance);
    const std::optional<double> coarse = optimiserClearance(design);
    ASSERT_TRUE(coarse);
    EXPECT_EQ(*coarse, *figures->clearance);
    // Over the field the beam comes nearer than at its centre.
    const std::optional<double> centre = incomingBeamClearance(design, {{FieldPoint::Centre}, OPTIMISER_RIM_POINTS});
    ASSERT_TRUE(centre);
    EXPECT_GT(*centre, *coarse + 0.3);
    // Tilting the secondary back towards the axis brings it into the beam.
    OpticalDesign inBeam = design;
    setTilt(inBeam, 1, 0.5);
    setTilt(inBeam, 2, -1);
    ASSERT_TRUE(optimiserClearance(inBeam));
    EXPECT_LT(*optimiserClearance(inBeam), 0);
}

}  // namespace
