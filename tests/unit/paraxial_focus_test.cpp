// The paraxial astigmatic focus trace: Coddington's equations through the mirrors.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/trace_fixture.h"
#include "trace/ray_trace.h"

namespace {

// The design's mirrors traced alone (the focal plane left out), as the residual table does.
ParaxialState paraxialOfMirrors(OpticalDesign& design) {
    ParaxialState paraxial;
    paraxial.beamCollimated = true;  // its value on entry does not matter
    --design.surfaceCount;
    paraxialFocus(design, paraxial);
    ++design.surfaceCount;
    return paraxial;
}

TEST(ParaxialFocus, OneConcaveMirrorFocusesAtHalfItsRadiusWhateverTheParity) {
    // Traced alone as the first of two or of three surfaces: mediumSign[1] is -1 or +1.
    for (int count : {2, 3}) {
        OpticalDesign design;
        std::vector<SurfaceValues> surfaces(static_cast<size_t>(count), SurfaceValues{0, 0, 0, 10});
        surfaces[0] = {96, 0, 0, 48};
        buildDesign(design, surfaces, 6, 0);
        design.surfaceCount = 1;
        ParaxialState paraxial;
        paraxialFocus(design, paraxial);
        const double expected = -design.mediumSign[1] * 96 / 2;
        EXPECT_EQ(paraxial.paraxialSagittal, expected) << count << " surfaces";
        EXPECT_EQ(paraxial.paraxialTangential, expected) << count << " surfaces";
        // The image distance is the one a separation of R/2 gives.
        design.surfaces[1].separation = 48;
        deriveSeparation(design, 1);
        EXPECT_EQ(paraxial.paraxialSagittal, design.surfaces[1].signedSeparation);
    }
}

TEST(ParaxialFocus, TiltedMirrorSplitsTheSagittalAndTangentialFoci) {
    const double theta = 10;
    OpticalDesign design;
    buildDesign(design, {{96, 0, theta, 48}, {0, 0, 0, 0}}, 6, 0);
    const ParaxialState paraxial = paraxialOfMirrors(design);
    const double cosTheta = std::cos(theta / DEG_PER_RAD);
    const double sign = -design.mediumSign[1];
    EXPECT_NEAR(paraxial.paraxialSagittal, sign * 96 / (2 * cosTheta), 1e-12);
    EXPECT_NEAR(paraxial.paraxialTangential, sign * (96 * cosTheta) / 2, 1e-12);
}

TEST(ParaxialFocus, FlatFirstMirrorLeavesTheBeamParallel) {
    // Alone: the distances stay at their start, 0.
    OpticalDesign flat;
    buildDesign(flat, {{0, 0, 20, 30}, {0, 0, 0, 0}}, 6, 0);
    ParaxialState paraxial = paraxialOfMirrors(flat);
    EXPECT_EQ(paraxial.paraxialSagittal, 0);
    EXPECT_EQ(paraxial.paraxialTangential, 0);
    EXPECT_TRUE(paraxial.beamCollimated);

    // Before a concave mirror: the mirror focuses the still parallel beam at R/2.
    OpticalDesign folded;
    buildDesign(folded, {{0, 0, 0, 30}, {96, 0, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    paraxial = paraxialOfMirrors(folded);
    EXPECT_EQ(paraxial.paraxialSagittal, -folded.mediumSign[2] * 48);
    EXPECT_EQ(paraxial.paraxialTangential, -folded.mediumSign[2] * 48);
    EXPECT_FALSE(paraxial.beamCollimated);
}

TEST(ParaxialFocus, AConicFocusesAsItsVertexSphere) {
    OpticalDesign sphere;
    buildDesign(sphere, {{96, 0, 10, 48}, {0, 0, 0, 0}}, 6, 0);
    const ParaxialState expected = paraxialOfMirrors(sphere);
    for (double conicConstant : {1.0, -0.5, 3.0}) {
        OpticalDesign conic;
        buildDesign(conic, {{96, conicConstant, 10, 48}, {0, 0, 0, 0}}, 6, 0);
        const ParaxialState paraxial = paraxialOfMirrors(conic);
        EXPECT_EQ(paraxial.paraxialSagittal, expected.paraxialSagittal) << conicConstant;
        EXPECT_EQ(paraxial.paraxialTangential, expected.paraxialTangential) << conicConstant;
    }
}

TEST(ParaxialFocus, FlatInAConvergingBeamOnlyFoldsIt) {
    // The image 48 behind the concave mirror lies 24 behind a flat placed 24 after it.
    OpticalDesign design;
    buildDesign(design, {{96, 0, 0, 24}, {0, 0, 0, 24}, {0, 0, 0, 0}}, 6, 0);
    const ParaxialState paraxial = paraxialOfMirrors(design);
    EXPECT_NEAR(paraxial.paraxialSagittal, -design.mediumSign[2] * 24, 1e-12);
    EXPECT_NEAR(paraxial.paraxialTangential, -design.mediumSign[2] * 24, 1e-12);
    EXPECT_FALSE(paraxial.beamCollimated);
}

TEST(ParaxialFocus, AfocalPairKeepsTheDistancesFromBeforeTheSecondMirror) {
    // Confocal mirrors of focal lengths 32 and -8, 24 apart (all exact in binary):
    // the sagittal beam leaves the secondary parallel.
    OpticalDesign design;
    buildDesign(design, {{64, 0, 0, 24}, {-16, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0);
    const ParaxialState paraxial = paraxialOfMirrors(design);
    // The primary's image 32 behind it, carried 24 on to the secondary.
    const double atSecondary = -design.mediumSign[1] * 32 - design.surfaces[1].signedSeparation;
    EXPECT_EQ(paraxial.paraxialSagittal, atSecondary);
    EXPECT_EQ(paraxial.paraxialTangential, atSecondary);
    EXPECT_TRUE(paraxial.beamCollimated);
}

TraceFailureKind failureOfParaxial(const OpticalDesign& design, ParaxialState paraxial, int i, double s, double t) {
    try {
        paraxialSurface(design, paraxial, i, s, t);
    } catch (const TraceFailure& failure) {
        return failure.kind;
    }
    ADD_FAILURE() << "no failure";
    return TraceFailureKind::RayMissesSurface;
}

TEST(ParaxialFocus, UndefinedImageDistancesEndAsParallelLight) {
    OpticalDesign design;
    // Surface 2: mu = -1, mu' = +1, curvature -1/16, untilted: P = -1/8.
    buildDesign(design, {{64, 0, 0, 32}, {-16, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0);
    ASSERT_EQ(design.mediumSign[2], -1);
    ASSERT_EQ(design.surfaces[2].curvature, -1.0 / 16);
    ParaxialState converging;
    converging.beamCollimated = false;
    // An intermediate image on the vertex, sagittal or tangential.
    EXPECT_EQ(failureOfParaxial(design, converging, 2, 0, 5), TraceFailureKind::ParallelLightExits);
    EXPECT_EQ(failureOfParaxial(design, converging, 2, 5, 0), TraceFailureKind::ParallelLightExits);
    // The tangential beam alone leaves parallel: P + mu/t = 0 at t = -8, while s = 4 gives P + vS != 0.
    EXPECT_EQ(failureOfParaxial(design, converging, 2, 4, -8), TraceFailureKind::ParallelLightExits);
    // With the beam parallel on entry neither distance is divided by.
    ParaxialState parallel;
    parallel.beamCollimated = true;
    double s = 0;
    double t = 0;
    paraxialSurface(design, parallel, 2, s, t);
    EXPECT_EQ(s, -8);
    EXPECT_EQ(t, -8);
}

TEST(ParaxialFocus, ImageOnTheSecondaryVertexEndsTheTraceCommand) {
    // The primary focuses exactly on the vertex of a flat secondary: the real
    // rays pass, the paraxial trace has no image distance to go on with.
    TraceRun run;
    buildDesign(run.design(), {{64, 0, 0, 32}, {0, 0, 0, 20}, {0, 0, 0, 0}}, 4, 0);
    EXPECT_EQ(run.trace(), MenuReturn::Text);
    EXPECT_EQ(run.field(1, 1, 76), "************   PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE   *************")
        << run.screen();
    // Over the frames just drawn; the design is whole again.
    EXPECT_EQ(run.display().cell(2, 1).ch, 179) << run.screen();
    EXPECT_EQ(run.design().surfaceCount, 3);
}

}  // namespace
