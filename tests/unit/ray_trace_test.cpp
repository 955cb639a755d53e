// The launches, the trace loop and the intersection with plane, sphere and conic.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/unit/trace_fixture.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

TraceFailureKind failureOf(const OpticalDesign& design, Ray ray, int surface) {
    try {
        intersectSurface(design, ray, surface);
    } catch (const TraceFailure& failure) {
        return failure.kind;
    }
    ADD_FAILURE() << "surface " << surface << " did not fail";
    return TraceFailureKind::ParallelLightExits;
}

void expectRay(const Ray& ray, double x, double y, double z, double l, double m, double n, double tolerance) {
    EXPECT_NEAR(ray.x, x, tolerance);
    EXPECT_NEAR(ray.y, y, tolerance);
    EXPECT_NEAR(ray.z, z, tolerance);
    EXPECT_NEAR(ray.l, l, tolerance);
    EXPECT_NEAR(ray.m, m, tolerance);
    EXPECT_NEAR(ray.n, n, tolerance);
}

TEST(RayLaunch, FieldRaysTravelAgainstTheSideWhateverTheParity) {
    for (int mirrors : {1, 2}) {
        OpticalDesign design;
        std::vector<SurfaceValues> surfaces(static_cast<size_t>(mirrors + 1), SurfaceValues{100, 0, 0, 30});
        buildDesign(design, surfaces, 10, 0.5);
        for (int side : {-1, +1}) {
            Ray ray{1, 2, 3, 4, 5, 6};
            launchFieldRayX(design, ray, side);
            // The direction of travel in front of surface 1 is the stored one times -mediumSign[0].
            const double travelX = ray.l * -design.mediumSign[0];
            EXPECT_DOUBLE_EQ(travelX, -side * design.fieldSin) << mirrors << " mirrors, side " << side;
            expectRay(ray, 0, 0, 0, ray.l, 0, design.fieldCos, 0);
        }
        Ray ray;
        launchFieldRayY(design, ray);
        expectRay(ray, 0, 0, 0, 0, design.fieldSin * design.mediumSign[1], design.fieldCos, 0);
    }
}

TEST(RayLaunch, WithoutFieldAngleEveryLaunchIsAxial) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0);
    Ray axial{9, 9, 9, 9, 9, 9};
    launchAxialRay(axial);
    expectRay(axial, 0, 0, 0, 0, 0, 1, 0);
    for (int side : {-1, +1}) {
        Ray ray;
        launchFieldRayX(design, ray, side);
        EXPECT_EQ(std::fabs(ray.l), 0.0);
        EXPECT_EQ(ray.n, 1.0);
    }
    Ray ray;
    launchFieldRayY(design, ray);
    EXPECT_EQ(std::fabs(ray.m), 0.0);
    EXPECT_EQ(ray.n, 1.0);
}

TEST(RayLaunch, LaunchPlaneIsMinusTheSagAtThePupilEdge) {
    OpticalDesign design;
    // Paraboloid: -c·h²/2.
    buildDesign(design, {{96, 1, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    setLaunchPlane(design);
    const double c = design.surfaces[1].curvature;
    EXPECT_DOUBLE_EQ(design.launchOffset(), -c * 9 / 2);
    // Sphere: minus the exact sag R - sqrt(R² - h²), with R the signed radius.
    buildDesign(design, {{96, 0, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    setLaunchPlane(design);
    const double R = design.surfaces[1].signedRadius;
    EXPECT_NEAR(design.launchOffset(), -(R - std::sqrt(R * R - 9)), 1e-13);
    // Flat.
    buildDesign(design, {{0, 0, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    setLaunchPlane(design);
    EXPECT_EQ(design.launchOffset(), 0.0);
}

TEST(RayLaunch, LaunchPlaneFailsWhenThePupilIsWiderThanTheSphere) {
    OpticalDesign design;
    buildDesign(design, {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0);
    try {
        setLaunchPlane(design);
        FAIL() << "no failure";
    } catch (const TraceFailure& failure) {
        EXPECT_EQ(failure.kind, TraceFailureKind::RayMissesSurface);
    }
}

TEST(TraceLoop, NoSurfacesLeavesTheRayAsLaunched) {
    OpticalDesign design;
    buildDesign(design, {{0, 0, 0, 0}}, 10, 0);
    design.surfaceCount = 0;
    Ray ray{1, 2, 3, 0.6, 0, 0.8};
    traceRay(design, ray, TraceMode::Full);
    expectRay(ray, 1, 2, 3, 0.6, 0, 0.8, 0);
}

TEST(TraceLoop, AxialRayAtTheVertexKeepsItsDirection) {
    // Plane, sphere, paraboloid, hyperboloid, oblate ellipsoid; concave and convex.
    for (double radius : {0.0, 80.0, -80.0}) {
        for (double conic : {0.0, 1.0, 4.0, -0.5}) {
            OpticalDesign design;
            buildDesign(design, {{radius, conic, 0, 30}, {0, 0, 0, 0}}, 10, 0);
            design.surfaceCount = 1;
            design.launchOffset() = 5;
            Ray ray;
            launchAxialRay(ray);
            traceRay(design, ray, TraceMode::Full);
            expectRay(ray, 0, 0, 0, 0, 0, 1, 0);
        }
    }
}

TEST(SurfaceIntersection, SphereAtThePupilEdgeIsMetOnTheLaunchPlane) {
    OpticalDesign design;
    buildDesign(design, {{40, 0, 0, 20}, {0, 0, 0, 0}}, 16, 0);
    setLaunchPlane(design);
    Ray ray;
    launchAxialRay(ray);
    ray.x = design.semiAperture;
    intersectSurface(design, ray, 1);
    // No travel: the point is at the rim, the sag below the vertex plane.
    EXPECT_NEAR(ray.x, 8, 1e-14);
    EXPECT_NEAR(ray.z, -design.launchOffset(), 1e-14);
}

TEST(SurfaceIntersection, ParaboloidSendsAnAxialBeamThroughItsFocus) {
    // A ray parallel to the axis takes the linear root (a2 = 0).
    OpticalDesign design;
    buildDesign(design, {{96, 1, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    design.launchOffset() = 0;
    const double R = design.surfaces[1].signedRadius;
    for (double height : {0.5, 3.0, 20.0}) {
        Ray ray{height, 0, 0, 0, 0, 1};
        intersectSurface(design, ray, 1);
        EXPECT_NEAR(ray.z, height * height / (2 * R), 1e-12);
        // Where the reflected ray crosses the axis: the focus at R/2.
        const double crossing = ray.z - ray.n * ray.x / ray.l;
        EXPECT_NEAR(crossing, R / 2, 1e-11) << "height " << height;
        EXPECT_NEAR(ray.l * ray.l + ray.m * ray.m + ray.n * ray.n, 1, 1e-15);
    }
}

TEST(SurfaceIntersection, SphereReflectsTheMarginalRayToItsExactCrossing) {
    // A ray parallel to the axis at height h on a sphere of radius R crosses
    // the axis R/(2 cos a) from the centre, sin a = h/R.
    OpticalDesign design;
    buildDesign(design, {{96, 0, 0, 48}, {0, 0, 0, 0}}, 6, 0);
    design.launchOffset() = 0;
    const double R = design.surfaces[1].signedRadius;
    Ray ray{12, 0, 0, 0, 0, 1};
    intersectSurface(design, ray, 1);
    const double crossing = ray.z - ray.n * ray.x / ray.l;
    const double cosA = std::sqrt(1 - (12 / R) * (12 / R));
    EXPECT_NEAR(crossing, R - R / (2 * cosA), 1e-11);
}

TEST(SurfaceIntersection, SurfaceKindFollowsRadiusAndConicExactly) {
    // A ray running across the axis inside the sphere, parallel to the tangent
    // plane: the sphere formulas meet it, the tangent-plane path cannot.
    const Ray across{0, 0, 1, 1, 0, 0};
    OpticalDesign sphere;
    buildDesign(sphere, {{10, 0, 0, 5}, {0, 0, 0, 0}}, 2, 0);
    sphere.launchOffset() = 0;
    ASSERT_EQ(sphere.surfaces[1].signedRadius, 10);
    Ray ray = across;
    intersectSurface(sphere, ray, 1);
    EXPECT_NEAR(ray.x * ray.x + (ray.z - 10) * (ray.z - 10), 100, 1e-12);

    OpticalDesign nearSphere;
    buildDesign(nearSphere, {{10, 1e-15, 0, 5}, {0, 0, 0, 0}}, 2, 0);
    EXPECT_EQ(failureOf(nearSphere, across, 1), TraceFailureKind::RayMissesSurface);

    OpticalDesign plane;  // radius 0 is a plane whatever the conic constant
    buildDesign(plane, {{0, 0.5, 0, 5}, {0, 0, 0, 0}}, 2, 0);
    EXPECT_EQ(failureOf(plane, across, 1), TraceFailureKind::RayMissesSurface);
}

TEST(SurfaceIntersection, RayBesideASmallSphereMissesIt) {
    OpticalDesign design;
    buildDesign(design, {{4, 0, 0, 2}, {0, 0, 0, 0}}, 2, 0);
    design.launchOffset() = 0;
    EXPECT_EQ(failureOf(design, Ray{5, 0, 0, 0, 0, 1}, 1), TraceFailureKind::RayMissesSurface);
}

TEST(SurfaceIntersection, PlaneReflectionMakesNPositive) {
    OpticalDesign design;
    buildDesign(design, {{0, 0, 0, 2}, {0, 0, 0, 0}}, 2, 0);
    design.launchOffset() = 4;
    Ray ray{1, 1, 0, 0.6, 0, -0.8};
    intersectSurface(design, ray, 1);
    // Moved along its line to the plane at z = 4, here against its stored direction.
    expectRay(ray, 1 - 3, 1, 0, -0.6, 0, 0.8, 1e-15);
}

TEST(SurfaceIntersection, DegenerateDivisionsReportAMissedSurface) {
    OpticalDesign design;
    // Tangent plane path with n = 0 (plane and conic).
    buildDesign(design, {{0, 0, 0, 2}, {50, 1, 0, 2}, {0, 0, 0, 0}}, 2, 0);
    design.launchOffset() = 0;
    EXPECT_EQ(failureOf(design, Ray{0, 0, 0, 0, 1, 0}, 1), TraceFailureKind::RayMissesSurface);
    design.surfaces[1].signedSeparation = 0;
    EXPECT_EQ(failureOf(design, Ray{0, 0, 0, 0.6, 0.8, 0}, 2), TraceFailureKind::RayMissesSurface);
    // Conic with a1 = 0, l·x + m·y = n·R on the tangent plane: the root has no side
    // (a2 != 0 here) or the linear equation no solution (a2 = 0, along an asymptote
    // of the hyperboloid k = -1).
    const double R = design.surfaces[2].signedRadius;
    ASSERT_EQ(R, 50);
    EXPECT_EQ(failureOf(design, Ray{25, 0, 0, 1, 0, 0.5}, 2), TraceFailureKind::RayMissesSurface);
    design.surfaces[2].conicConstant = 2;
    deriveConic(design, 2);
    EXPECT_EQ(failureOf(design, Ray{50, 0, 0, 1, 0, 1}, 2), TraceFailureKind::RayMissesSurface);
}

TEST(TraceLoop, TiltedFirstSurfaceTurnsOnlyTheDirection) {
    // A flat mirror tilted by 30 degrees at the launch plane: the ray meets it
    // where it was launched, and the exit frame follows the reflected axis.
    OpticalDesign design;
    buildDesign(design, {{0, 0, 30, 10}, {0, 0, 0, 0}}, 2, 0);
    design.surfaceCount = 1;
    design.launchOffset() = 0;
    const double c = design.surfaces[1].tiltCos;
    const double s = design.surfaces[1].tiltSin;
    Ray hit{1, 0, 0, 0, 0, 1};
    intersectSurface(design, hit, 1);
    expectRay(hit, 1, 0, 0, -s, 0, c, 1e-15);
    Ray ray{1, 0, 0, 0, 0, 1};
    traceRay(design, ray, TraceMode::Full);
    expectRay(ray, c, 0, -s, 0, 0, 1, 1e-15);
}

TEST(TraceLoop, LastTiltedSurfaceFrameDependsOnTheMode) {
    // Paraboloid and a focal plane tilted by 3 degrees.
    OpticalDesign design;
    buildDesign(design, {{96, 1, 0, 48}, {0, 0, 3, 0}}, 6, 0.5);
    setLaunchPlane(design);
    auto traced = [&](TraceMode mode) {
        Ray ray;
        launchFieldRayX(design, ray, -1);
        ray.x = 2;
        traceRay(design, ray, mode);
        return ray;
    };
    // Through both surfaces by hand, without the last exit rotation.
    Ray inPlane;
    launchFieldRayX(design, inPlane, -1);
    inPlane.x = 2;
    intersectSurface(design, inPlane, 1);
    intersectSurface(design, inPlane, 2);

    const Ray fieldPass = traced(TraceMode::LastSurfaceFrame);
    expectRay(fieldPass, inPlane.x, inPlane.y, inPlane.z, inPlane.l, inPlane.m, inPlane.n, 0);

    const Ray full = traced(TraceMode::Full);
    const double c = design.surfaces[2].tiltCos;
    const double s = design.surfaces[2].tiltSin;
    EXPECT_EQ(full.x, c * inPlane.x + s * inPlane.z);
    EXPECT_EQ(full.z, c * inPlane.z - s * inPlane.x);
    EXPECT_EQ(full.l, c * inPlane.l + s * inPlane.n);
    EXPECT_NE(full.x, fieldPass.x);

    // The spot diagram gets the same x and y, with l, n and z left in the plane's frame.
    const Ray plot = traced(TraceMode::LandingPosition);
    EXPECT_EQ(plot.x, full.x);
    EXPECT_EQ(plot.y, full.y);
    EXPECT_EQ(plot.z, inPlane.z);
    EXPECT_EQ(plot.l, inPlane.l);
    EXPECT_EQ(plot.n, inPlane.n);
}

// A watcher sees every surface's intersection in that surface's own frame, as
// intersectSurface leaves it, and the trace ends as without a watcher.
TEST(TraceLoop, VisitorSeesEachIntersectionInTheSurfaceFrame) {
    // Tilted ellipsoid and hyperboloid and a tilted conic focal surface.
    OpticalDesign design;
    buildDesign(design, {{100, 0.5, 2, 30}, {-60, 3, 1, 60}, {-80, 2, 1, 0}}, 10, 0.5);
    setLaunchPlane(design);
    Ray launched;
    launchFieldRayX(design, launched, +1);
    launched.x = 3;
    launched.y = -2;

    for (TraceMode mode : {TraceMode::Full, TraceMode::LastSurfaceFrame, TraceMode::LandingPosition}) {
        std::vector<int> surfaces;
        std::vector<Ray> hits;
        Ray watched = launched;
        traceRayVisiting(design, watched, mode, [&](int i, const Ray& hit) {
            surfaces.push_back(i);
            hits.push_back(hit);
        });
        Ray plain = launched;
        traceRay(design, plain, mode);
        EXPECT_EQ(std::memcmp(&watched, &plain, sizeof(Ray)), 0);
        EXPECT_EQ(surfaces, (std::vector<int>{1, 2, 3}));

        // Surface by surface by hand: each hit is the ray as intersectSurface leaves it.
        Ray byHand = launched;
        for (int i = 1; i <= 3; ++i) {
            intersectSurface(design, byHand, i);
            const Ray& hit = hits[static_cast<size_t>(i - 1)];
            EXPECT_EQ(std::memcmp(&hit, &byHand, sizeof(Ray)), 0) << "surface " << i;
            // On the conic x² + y² + k·z² = 2·R·z of the surface's own frame.
            const Surface& surface = design.surface(i);
            const double sag = (hit.x * hit.x + hit.y * hit.y + surface.conicFactor * hit.z * hit.z) -
                               2 * surface.signedRadius * hit.z;
            EXPECT_NEAR(sag, 0, 1e-10) << "surface " << i;
            const double c = surface.tiltCos;
            const double s = surface.tiltSin;
            const double z0 = byHand.z;
            const double l0 = byHand.l;
            byHand.l = c * byHand.l + s * byHand.n;
            byHand.n = c * byHand.n - s * l0;
            byHand.z = c * byHand.z - s * byHand.x;
            byHand.x = c * byHand.x + s * z0;
        }
    }
}

TEST(TraceLoop, RaysSideBySideAreEachTracedAsAlone) {
    // Tilted ellipsoid and hyperboloid and a tilted conic focal surface.
    OpticalDesign design;
    buildDesign(design, {{100, 0.5, 2, 30}, {-60, 3, 1, 60}, {-80, 2, 1, 0}}, 10, 0.5);
    setLaunchPlane(design);
    std::array<Ray, 2> launched;
    launchFieldRayX(design, launched[0], +1);
    launched[0].x = 3;
    launched[0].y = -2;
    launchAxialRay(launched[1]);
    launched[1].x = -1.5;
    launched[1].y = 4;

    for (TraceMode mode : {TraceMode::Full, TraceMode::LastSurfaceFrame, TraceMode::LandingPosition}) {
        std::array<Ray, 2> pair = launched;
        std::vector<std::pair<size_t, int>> visits;
        traceRaysVisiting(design, pair, mode, [&](size_t lane, int i, const Ray&) { visits.emplace_back(lane, i); });
        for (size_t lane = 0; lane < 2; ++lane) {
            Ray alone = launched[lane];
            traceRay(design, alone, mode);
            EXPECT_EQ(std::memcmp(&pair[lane], &alone, sizeof(Ray)), 0) << "lane " << lane;
        }
        EXPECT_EQ(visits, (std::vector<std::pair<size_t, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}}));
    }

    std::array<Ray, 2> withAMiss = launched;
    withAMiss[1].x = 150;  // beyond the primary ellipsoid's widest zone, 100/√0.5 from its axis
    EXPECT_THROW(traceRaysVisiting(design, withAMiss, TraceMode::Full, [](size_t, int, const Ray&) {}), TraceFailure);
}

}  // namespace
