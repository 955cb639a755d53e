// The spot statistics and mirror footprints of the report against optics
// theory, on the dense pupil grid they are traced from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/spot_analysis.h"
#include "analysis/spot_statistics.h"
#include "app/report_words.h"
#include "tests/support/design_builder.h"

namespace {

OpticalDesign designOf(const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, field);
    return design;
}

// A mirror of focal length f and aperture 2h with the focal plane at its paraxial focus.
OpticalDesign singleMirror(double conicConstant, double f, double h, double field) {
    return designOf({{2 * f, conicConstant, 0, f}, {0, 0, 0, 0}}, 2 * h, field);
}

const SpotStatistics& spotAt(const SpotAnalysis& analysis, FieldPoint field) {
    for (const FieldSpot& spot : analysis.spots)
        if (spot.field == field) return spot.statistics;
    throw std::logic_error("no such spot");
}

TEST(SpotStatistics, AboutTheCentroidOfTheLandedRays) {
    // Four points on a unit circle about (5, -2), and one far point on the same diameter.
    const std::vector<LandingPoint> square = {{6, -2}, {4, -2}, {5, -1}, {5, -3}};
    const SpotStatistics s = spotStatistics(square, 3);
    EXPECT_EQ(s.rays, 7);
    EXPECT_EQ(s.lost, 3);
    EXPECT_DOUBLE_EQ(s.centroidX, 5);
    EXPECT_DOUBLE_EQ(s.centroidY, -2);
    EXPECT_DOUBLE_EQ(s.rms, 1);
    EXPECT_DOUBLE_EQ(s.geo, 1);

    // (0,0) and (2,0) and (10,0): centroid 4, distances 4, 2, 6.
    const SpotStatistics line = spotStatistics(std::vector<LandingPoint>{{0, 0}, {2, 0}, {10, 0}}, 0);
    EXPECT_DOUBLE_EQ(line.centroidX, 4);
    EXPECT_DOUBLE_EQ(line.rms, std::sqrt((16.0 + 4 + 36) / 3));
    EXPECT_DOUBLE_EQ(line.geo, 6);

    const SpotStatistics none = spotStatistics({}, 5);
    EXPECT_FALSE(anyLanded(none));
    EXPECT_EQ(none.rays, 5);
}

TEST(SpotAnalysis, TheGridIsSquareClippedToTheCircleAndHoldsTheRim) {
    const std::vector<PupilSample>& grid = densePupilGrid();
    EXPECT_GE(grid.size(), 10000u);
    int rimPoints = 0;
    for (const PupilSample& p : grid) {
        EXPECT_LE(p.x * p.x + p.y * p.y, 1 + 1e-15);
        if (std::fabs(p.x) == 1 || std::fabs(p.y) == 1) ++rimPoints;
    }
    EXPECT_EQ(rimPoints, 4) << "the four rim points on the axes";
}

TEST(SpotAnalysis, ParaboloidOnAxisFocusesEveryRayToOnePoint) {
    const auto analysis = analyseSpots(singleMirror(1, 30, 3, 0));
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->spots.size(), 1u) << "no field angle: the centre only";
    const SpotStatistics& centre = spotAt(*analysis, FieldPoint::Centre);
    size_t cells = 0;
    for (const std::vector<PupilCell>& row : spotPupilRows(SPOT_PUPIL_STEPS, 0)) cells += row.size();
    EXPECT_EQ(centre.rays, static_cast<int>(cells));
    EXPECT_EQ(centre.lost, 0);
    EXPECT_NEAR(centre.rms, 0, 1e-13);
    EXPECT_NEAR(centre.geo, 0, 1e-13);
}

TEST(SpotAnalysis, SphericalMirrorOnItsParaxialFocalPlane) {
    // Third-order spherical aberration of a spherical mirror of focal length f
    // for a distant object: a ray at pupil height ρ crosses the axis ρ²/(8f)
    // inside the paraxial focus (longitudinal aberration), and meets the
    // paraxial focal plane ρ³/(8f²) from the axis (transverse aberration)
    // (W. J. Smith, Modern Optical Engineering, the spherical mirror; also
    // D. J. Schroeder, Astronomical Optics, the Seidel aberrations of a
    // mirror). Over a uniformly filled pupil of radius h the mean of ρ⁶ is
    // h⁶/4, so RMS = h³/(16f²) and the geometric radius h³/(8f²).
    // At f/10 the higher orders add about (h/f)² = 0.25 %; 1 % holds them.
    constexpr double f = 60;
    constexpr double h = 3;
    const auto analysis = analyseSpots(singleMirror(0, f, h, 0));
    ASSERT_TRUE(analysis);
    const SpotStatistics& centre = spotAt(*analysis, FieldPoint::Centre);
    const double rms = (h * h * h) / (16 * f * f);
    EXPECT_NEAR(centre.rms, rms, 0.01 * rms);
    EXPECT_NEAR(centre.geo, 2 * rms, 0.01 * 2 * rms);
    EXPECT_NEAR(centre.centroidX, 0, 1e-15);
    EXPECT_NEAR(centre.centroidY, 0, 1e-15);
}

TEST(SpotAnalysis, TheRmsIsTheContinuousPupilsOwnToATenThousandth) {
    // The spherical mirror above at f/100, where the higher orders add
    // 1.25·(h/f)² = 1.1e-5 to its third-order RMS h³/(16f²): transverse
    // aberration ρ³/(8f²) at the paraxial focus, ⟨ρ⁶⟩ = h⁶/4 over the
    // continuous, uniformly filled disc (Smith; Schroeder, as above). The
    // area-exact cells hold it to the square of their size, 6e-5; counting
    // the rays of a clipped square grid alike was 0.3 % low.
    constexpr double f = 60;
    constexpr double h = 0.3;
    const auto analysis = analyseSpots(singleMirror(0, f, h, 0));
    ASSERT_TRUE(analysis);
    const SpotStatistics& centre = spotAt(*analysis, FieldPoint::Centre);
    const double rms = (h * h * h) / (16 * f * f);
    EXPECT_NEAR(centre.rms, rms, 1e-4 * rms);
    // The rim rays reach the geometric radius h³/(8f²) itself.
    EXPECT_NEAR(centre.geo, 2 * rms, 1e-4 * 2 * rms);
}

TEST(SpotStatistics, EachPointCountsWithItsWeight) {
    // (0,0) twice as heavy as (3,0): centroid 1, squares 1 and 4 weighted 2 and 1.
    const SpotStatistics s = spotStatistics(std::vector<LandingPoint>{{0, 0, 1}, {3, 0, 0.5}}, 1);
    EXPECT_EQ(s.rays, 3);
    EXPECT_DOUBLE_EQ(s.centroidX, 1);
    EXPECT_DOUBLE_EQ(s.rms, std::sqrt((2 * 1 + 4.0) / 3));
    EXPECT_DOUBLE_EQ(s.geo, 2);
    // An edge point moves neither the centroid nor the RMS, only the geometric radius.
    const std::vector<LandingPoint> edge = {{1, 5}};
    const SpotStatistics withEdge = spotStatistics(std::vector<LandingPoint>{{0, 0, 1}, {3, 0, 0.5}}, 1, edge);
    EXPECT_DOUBLE_EQ(withEdge.centroidX, 1);
    EXPECT_DOUBLE_EQ(withEdge.rms, s.rms);
    EXPECT_DOUBLE_EQ(withEdge.geo, 5);
}

TEST(SpotAnalysis, ParaboloidComaAtASmallFieldAngle) {
    // Third-order coma of a paraboloid with its stop at the mirror, field
    // angle θ: a ray at pupil (ρ, φ) lands at x = Cρ²(2 + cos 2φ),
    // y = Cρ² sin 2φ from the chief ray, with the sagittal coma Ch² = θh²/(4f)
    // (the tangential is three times it) (D. J. Schroeder, Astronomical
    // Optics, coma of the paraboloid; the pattern is Seidel coma, W. T.
    // Welford, Aberrations of Optical Systems). Over a uniformly filled
    // pupil, ⟨ρ²⟩ = h²/2 and ⟨ρ⁴⟩ = h⁴/3, so the centroid is Ch² off the
    // chief ray and RMS² = C²h⁴·(4.5/3 − 1 + 0.5/3) = (2/3)·C²h⁴.
    // Astigmatism is smaller by θf/h and uncorrelated with coma.
    constexpr double f = 60;
    constexpr double h = 3;
    const double theta = 0.1 / DEG_PER_RAD;
    const auto analysis = analyseSpots(singleMirror(1, f, h, 0.1));
    ASSERT_TRUE(analysis);
    const double rms = std::sqrt(2.0 / 3.0) * theta * h * h / (4 * f);
    for (FieldPoint field : {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY}) {
        const SpotStatistics& spot = spotAt(*analysis, field);
        EXPECT_EQ(spot.lost, 0);
        EXPECT_NEAR(spot.rms, rms, 0.01 * rms) << spotFieldLabel(field);
    }
}

TEST(SpotAnalysis, FieldSpotsMirrorEachOtherInAnUntiltedSystem) {
    const auto analysis = analyseSpots(singleMirror(1, 30, 3, 0.5));
    ASSERT_TRUE(analysis);
    const SpotStatistics& minusX = spotAt(*analysis, FieldPoint::MinusX);
    const SpotStatistics& plusX = spotAt(*analysis, FieldPoint::PlusX);
    const SpotStatistics& minusY = spotAt(*analysis, FieldPoint::Y);
    const SpotStatistics& plusY = spotAt(*analysis, FieldPoint::MirroredY);
    // Alike up to the rounding of sums taken in another order.
    EXPECT_NEAR(plusX.centroidX, -minusX.centroidX, 1e-13);
    EXPECT_NEAR(plusY.centroidY, -minusY.centroidY, 1e-13);
    EXPECT_NEAR(minusY.centroidY, minusX.centroidX, 1e-13) << "a quarter turn of the x field";
    EXPECT_GT(minusX.centroidX, 0.2);
    for (const SpotStatistics* spot : {&plusX, &minusY, &plusY}) {
        EXPECT_NEAR(spot->rms, minusX.rms, 1e-9 * minusX.rms);
        EXPECT_NEAR(spot->geo, minusX.geo, 1e-9 * minusX.geo);
    }
}

TEST(SpotAnalysis, FootprintOfAnF5ParaboloidIsItsAperture) {
    const auto analysis = analyseSpots(singleMirror(1, 30, 3, 0));
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->footprints.size(), 1u) << "one mirror; the focal plane has none";
    const MirrorFootprint& primary = analysis->footprints[0];
    EXPECT_EQ(primary.surface, 1);
    EXPECT_NEAR(radiusFromVertex(primary), 3, 1e-14);
    EXPECT_NEAR(primary.xMin, -3, 1e-14);
    EXPECT_NEAR(primary.xMax, 3, 1e-14);
    EXPECT_NEAR(primary.yMin, -3, 1e-14);
    EXPECT_NEAR(primary.yMax, 3, 1e-14);
}

TEST(SpotAnalysis, NewtonianFlatFootprintIsLongerInTheFoldPlane) {
    // f/5 paraboloid of aperture 6, a 45° flat 25 from it, the focus 5 beyond.
    const auto analysis = analyseSpots(designOf({{60, 1, 0, 25}, {0, 0, 45, 5}, {0, 0, 0, 0}}, 6, 0));
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->footprints.size(), 2u);
    const MirrorFootprint& flat = analysis->footprints[1];
    const double along = flat.xMax - flat.xMin;
    const double across = flat.yMax - flat.yMin;
    // The cone is 1 inch across at the flat, and a 45° cut lengthens it by √2.
    EXPECT_NEAR(across, 1, 0.01);
    EXPECT_NEAR(along / across, std::sqrt(2.0), 0.01 * std::sqrt(2.0));
}

TEST(SpotAnalysis, RaysThatMissASurfaceAreLostAndLeaveTheFootprints) {
    // The primary's cone is 1 from the axis at the convex secondary, which
    // cannot be met farther than its radius 0.8 from its axis.
    const OpticalDesign design = designOf({{60, 1, 0, 20}, {-0.8, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0);
    const auto analysis = analyseSpots(design);
    ASSERT_TRUE(analysis);
    const SpotStatistics& centre = spotAt(*analysis, FieldPoint::Centre);
    EXPECT_GT(centre.lost, 0);
    EXPECT_LT(centre.lost, centre.rays);
    const MirrorFootprint& primary = analysis->footprints[0];
    EXPECT_LT(radiusFromVertex(primary), 3) << "only the rays that land";
    EXPECT_LE(radiusFromVertex(analysis->footprints[1]), 0.8);
}

TEST(SpotAnalysis, NothingWhenTheBeamIsWiderThanSurfaceOne) {
    EXPECT_FALSE(analyseSpots(designOf({{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0)));
}

}  // namespace
