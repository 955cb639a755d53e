// The residual table as a record: its figures against optics theory, the
// step a failing design reaches and the failure it names, and a design that
// the computation leaves bit for bit as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "analysis/residual_table.h"
#include "tests/support/design_builder.h"
#include "tests/support/design_invariants.h"

namespace {

constexpr double HALF_DEGREE = 0.5 / DEG_PER_RAD;

OpticalDesign designOf(const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, field);
    return design;
}

// An aperture beyond single precision, which no entry or file can give, put in by hand.
OpticalDesign withAperture(OpticalDesign design, double aperture) {
    design.aperture = aperture;
    deriveAperture(design);
    return design;
}

// The two-mirror system free of spherical aberration of the Trace screen tests.
OpticalDesign cassegrain() { return designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5); }

TEST(ResidualRecord, TwoMirrorSystemFreeOfSphericalAberration) {
    const ResidualTable t = computeResidualTable(cassegrain());
    ASSERT_FALSE(t.failure);
    EXPECT_EQ(t.reached, ResidualStep::Anamorphism);
    EXPECT_EQ(t.reached, finalStep(t));

    for (double value : {t.paraxialAstigmatism, t.marginalAstigmatism, t.comaSagittal, t.comaTangential,
                         t.longitudinalSagittal, t.longitudinalTangential})
        EXPECT_NEAR(value, 0, 1e-9);
    for (double focus : {t.paraxialSagittal, t.paraxialTangential, t.marginalSagittal, t.marginalTangential, t.bestFocus})
        EXPECT_NEAR(focus, 60, 1e-9);

    // h/sin u' of the equivalent paraboloid of focal length 150: f + h²/(4f).
    const double focalLength = 150 + 25.0 / 600;
    EXPECT_NEAR(t.focalLengthSagittal, focalLength, 1e-9);
    EXPECT_NEAR(t.focalLengthTangential, focalLength, 1e-9);
    EXPECT_NEAR(t.focalRatio, focalLength / 10, 1e-9);
    const double sinU = 5 / focalLength;
    EXPECT_NEAR(t.longitudinalTolerance, static_cast<double>(8.8e-05f) / (sinU * sinU), 1e-9);

    // Third-order coma of the equivalent paraboloid: sagittal θh²/(4f), tangential three times that.
    const double sagittalComa = HALF_DEGREE * 25 / (4 * 150);
    for (const FieldEdgeResiduals& edge : {t.minusField, t.plusField}) {
        EXPECT_NEAR(std::fabs(edge.comaSagittal), sagittalComa, 0.02 * sagittalComa);
        EXPECT_NEAR(std::fabs(edge.comaTangential), 3 * sagittalComa, 0.02 * 3 * sagittalComa);
    }
    // The system is symmetric about its axis: both edges alike up to rounding, no image tilt.
    EXPECT_NEAR(t.minusField.astigmatism, t.plusField.astigmatism, 1e-12);
    EXPECT_NEAR(t.minusField.shiftSagittal, t.plusField.shiftSagittal, 1e-12);
    EXPECT_NEAR(t.minusField.shiftTangential, t.plusField.shiftTangential, 1e-12);
    EXPECT_EQ(t.tiltSagittal, 0.0);
    EXPECT_EQ(t.tiltTangential, 0.0);
    EXPECT_EQ(t.bestTilt, 0.0);
    // The field chief rays land 150·tan θ from the axis, up to distortion.
    EXPECT_NEAR(t.fieldDiameter, 2 * 150 * std::tan(HALF_DEGREE), 5e-4);
    EXPECT_NEAR(t.anamorphism, 0, 5e-4);
}

TEST(ResidualRecord, WithoutAFieldAngleTheTableEndsAfterTheFocalLengths) {
    // An f/8 paraboloid: no spherical aberration, every focus at the paraxial one.
    const ResidualTable t = computeResidualTable(designOf({{96, 1, 0, 48}, {0, 0, 0, 0}}, 6, 0));
    ASSERT_FALSE(t.failure);
    EXPECT_FALSE(t.hasFieldAngle);
    EXPECT_EQ(t.reached, ResidualStep::FocalLengths);
    EXPECT_EQ(finalStep(t), ResidualStep::FocalLengths);
    EXPECT_EQ(t.bestFocus, t.paraxialSagittal);
    EXPECT_NEAR(t.longitudinalSagittal, 0, 1e-12);
}

TEST(ResidualRecord, SphericalMirrorLongitudinalAberration) {
    // A parallel beam of radius h on a sphere of radius R = 96: third order puts
    // the marginal focus h²/(4R) nearer the mirror; exactly it lies R/(2 cos a)
    // from the centre, sin a = h/R.
    for (double h : {3.0, 6.0}) {
        const ResidualTable t = computeResidualTable(designOf({{96, 0, 0, 48}, {0, 0, 0, 0}}, 2 * h, 0));
        ASSERT_FALSE(t.failure);
        const double thirdOrder = -h * h / (4 * 96);
        const double cosA = std::sqrt(1 - (h / 96) * (h / 96));
        const double exact = (96 - 96 / (2 * cosA)) - 48;
        for (double longitudinal : {t.longitudinalSagittal, t.longitudinalTangential}) {
            EXPECT_NEAR(longitudinal, exact, 1e-9) << "h " << h;
            // The fifth-order term is 5/12 (h/R)² of the third-order one.
            EXPECT_NEAR(longitudinal, thirdOrder, std::fabs(thirdOrder) * (h / 96) * (h / 96)) << "h " << h;
        }
        EXPECT_NEAR(t.paraxialSagittal, 48, 1e-9);
    }
}

TEST(ResidualRecord, ParaboloidComaAtHalfADegree) {
    const ResidualTable t = computeResidualTable(designOf({{96, 1, 0, 48}, {0, 0, 0, 0}}, 6, 0.5));
    ASSERT_FALSE(t.failure);
    // Third order: sagittal coma θh²/(4f) and tangential 3θh²/(4f), f = 48, h = 3.
    const double sagittal = HALF_DEGREE * 9 / (4 * 48);
    for (const FieldEdgeResiduals& edge : {t.minusField, t.plusField}) {
        EXPECT_NEAR(std::fabs(edge.comaSagittal), sagittal, 0.02 * sagittal);
        EXPECT_NEAR(std::fabs(edge.comaTangential), 3 * sagittal, 0.02 * 3 * sagittal);
    }
    EXPECT_NEAR(t.comaSagittal, 0, 1e-12);  // no coma at the field centre
    EXPECT_EQ(t.bestTilt, 0.0);
}

TEST(ResidualRecord, OffAxisSphereShowsCoddingtonAstigmatism) {
    // A sphere tilted by 10 degrees: l's = R/(2 cos θ), l't = R cos θ / 2.
    const ResidualTable t = computeResidualTable(designOf({{96, 0, 10, 48}, {0, 0, 0, 0}}, 2, 0));
    ASSERT_FALSE(t.failure);
    const double c = std::cos(10 / DEG_PER_RAD);
    EXPECT_NEAR(t.paraxialSagittal, 96 / (2 * c), 1e-9);
    EXPECT_NEAR(t.paraxialTangential, 96 * c / 2, 1e-9);
    EXPECT_NEAR(t.paraxialAstigmatism, 96 / (2 * c) - 96 * c / 2, 1e-9);
    // The real foci are near the paraxial ones for this slow beam.
    EXPECT_NEAR(t.marginalSagittal, 96 / (2 * c), 1e-2);
    EXPECT_NEAR(t.marginalTangential, 96 * c / 2, 1e-2);
}

// Each design stops at its step with its failure; the values of the steps
// before it are all finite.
TEST(ResidualRecord, FailuresNameTheirKindAndStep) {
    constexpr TraceFailureKind MISSES = TraceFailureKind::RayMissesSurface;
    constexpr TraceFailureKind PARALLEL = TraceFailureKind::ParallelLightExits;
    struct Case {
        const char* name;
        OpticalDesign design;
        TraceFailureKind kind;
        ResidualStep failedStep;
        ResidualStep reached;
    };
    const Case cases[] = {
        {"only the focal plane: the marginal ray leaves as launched", designOf({{0, 0, 0, 0}}, 4, 0.5), PARALLEL,
         ResidualStep::MarginalRay, ResidualStep::None},
        {"zero aperture: the marginal ray is the axis", designOf({{96, 1, 0, 48}, {0, 0, 0, 0}}, 0, 0.5), PARALLEL,
         ResidualStep::MarginalRay, ResidualStep::None},
        {"sphere smaller than the beam: no launch plane", designOf({{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0), MISSES,
         ResidualStep::MarginalRay, ResidualStep::None},
        {"paraxial image on the secondary's vertex", designOf({{64, 0, 0, 32}, {0, 0, 0, 20}, {0, 0, 0, 0}}, 4, 0.5),
         PARALLEL, ResidualStep::ParaxialFoci, ResidualStep::MarginalRay},
        {"huge aperture: a best focus beyond single precision",
         withAperture(designOf({{96, 1, 0, 48}, {0, 0, 0, 0}}, 4, 0.5), 1e300),
         PARALLEL, ResidualStep::MarginalFoci, ResidualStep::ParaxialFoci},
        {"field rays miss a small secondary", designOf({{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 10),
         MISSES, ResidualStep::MinusEdgeSagittal, ResidualStep::FocalLengths},
        {"field chief rays miss a small focal surface",
         designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {1, 0, 3, 0}}, 10, 0.5), MISSES, ResidualStep::FieldDiameter,
         ResidualStep::ImageTilt},
    };
    for (const Case& c : cases) {
        const ResidualTable t = computeResidualTable(c.design);
        ASSERT_TRUE(t.failure) << c.name;
        EXPECT_EQ(t.failure->kind, c.kind) << c.name;
        EXPECT_EQ(t.failure->step, c.failedStep) << c.name;
        EXPECT_EQ(t.reached, c.reached) << c.name;
        for (const ResidualValue& v : RESIDUAL_VALUES) {
            if (reachedStep(t, v.step)) {
                EXPECT_TRUE(std::isfinite(t.*(v.value))) << c.name << " " << v.label;
            }
        }
    }
}

TEST(ResidualRecord, ComputingTheTableLeavesTheDesignBitIdentical) {
    const OpticalDesign designs[] = {
        cassegrain(),
        // Tilted mirrors and a tilted conic focal surface: every temporary change is made.
        designOf({{100, 0.5, 2, 30}, {-60, 3, 1, 60}, {-80, 2, 1, 0}}, 10, 0.5),
        // Failures in the field edges and in the field-diameter pass.
        designOf({{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 10),
        designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {1, 0, 3, 0}}, 10, 0.5),
    };
    for (const OpticalDesign& original : designs) {
        OpticalDesign design = original;
        design.bestFocus = 1.25;
        design.bestTilt = -0.5;
        const OpticalDesign before = design;
        const ResidualTable first = computeResidualTable(design);
        EXPECT_TRUE(sameDesign(design, before));
        // The same design gives the same record, bit for bit.
        const ResidualTable second = computeResidualTable(design);
        for (const ResidualValue& v : RESIDUAL_VALUES)
            EXPECT_EQ(std::bit_cast<uint64_t>(first.*(v.value)), std::bit_cast<uint64_t>(second.*(v.value))) << v.label;
    }
}

// Every label names its own member: a value written through each label reads back through it alone.
TEST(ResidualRecord, LabelsNameEveryValueOnce) {
    ResidualTable t;
    for (size_t i = 0; i < RESIDUAL_VALUES.size(); ++i) t.*(RESIDUAL_VALUES[i].value) = static_cast<double>(i + 1);
    std::set<std::string_view> labels;
    for (size_t i = 0; i < RESIDUAL_VALUES.size(); ++i) {
        EXPECT_EQ(t.*(RESIDUAL_VALUES[i].value), static_cast<double>(i + 1)) << RESIDUAL_VALUES[i].label;
        labels.insert(RESIDUAL_VALUES[i].label);
    }
    EXPECT_EQ(labels.size(), RESIDUAL_VALUES.size());
    // Labels as the Trace screen prints them, one of each row of labels.
    for (std::string_view label : {"ast'", "L'T", "LA'toler", "B.F.L.", "TILT", "Tilt'T", "Field diameter"})
        EXPECT_EQ(labels.count(label), 1u) << label;

    for (size_t side = 0; side < FIELD_EDGE_SIDES.size(); ++side)
        for (size_t i = 0; i < FIELD_EDGE_VALUES.size(); ++i)
            (t.*(FIELD_EDGE_SIDES[side].edge)).*(FIELD_EDGE_VALUES[i].value) = static_cast<double>(10 * side + i);
    for (size_t side = 0; side < FIELD_EDGE_SIDES.size(); ++side)
        for (size_t i = 0; i < FIELD_EDGE_VALUES.size(); ++i)
            EXPECT_EQ((t.*(FIELD_EDGE_SIDES[side].edge)).*(FIELD_EDGE_VALUES[i].value), static_cast<double>(10 * side + i))
                << FIELD_EDGE_SIDES[side].label << " " << FIELD_EDGE_VALUES[i].label;
}

}  // namespace
