// The layout geometry: the vertices and axes that the trace's change of frame
// gives, and the ray bundle's points on the surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/layout_geometry.h"
#include "tests/support/design_builder.h"
#include "trace/surface_kind.h"

namespace {

struct DesignCase {
    const char* name;
    std::vector<SurfaceValues> surfaces;
    double aperture;
    double fieldAngleDeg;
};

// Odd and even surface counts (the medium signs of the space in front of
// surface 1 differ), flats, spheres and conics, tilted and untilted, a tilted surface 1.
const DesignCase DESIGNS[] = {
    {"Newtonian", {{96, 1, 0, 40}, {0, 0, 45, 8}, {0, 0, 0, 0}}, 6, 0.25},
    {"Cassegrain", {{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5},
    {"tilted two-mirror", {{200, 0, 4, 60}, {-200, 0, 12, 90}, {0, 0, -3, 0}}, 4, 0.3},
    {"three mirrors, tilted flat first, ellipsoid", {{0, 0, 20, 50}, {150, 0.4, 5, 30}, {-80, 0, -6, 45}, {0, 0, 0, 0}}, 5, 0.2},
};

OpticalDesign build(const DesignCase& c) {
    OpticalDesign design;
    buildDesign(design, c.surfaces, c.aperture, c.fieldAngleDeg);
    return design;
}

double distance(FoldPoint a, FoldPoint b) { return std::hypot(a.x - b.x, a.z - b.z); }
double dot(FoldPoint a, FoldPoint b) { return a.x * b.x + a.z * b.z; }
FoldPoint minus(FoldPoint a, FoldPoint b) { return {a.x - b.x, a.z - b.z}; }

// The angle from a to b, clockwise positive as seen with z to the right and x up.
double clockwiseDeg(FoldPoint a, FoldPoint b) {
    return -std::atan2(a.z * b.x - a.x * b.z, a.z * b.z + a.x * b.x) * 180 / M_PI;
}

TEST(LayoutGeometry, VerticesLieTheirSeparationApartAndTheAxialRayRunsThroughThem) {
    for (const DesignCase& c : DESIGNS) {
        SCOPED_TRACE(c.name);
        const OpticalDesign design = build(c);
        const LayoutGeometry layout = computeLayoutGeometry(design);
        ASSERT_FALSE(layout.failure);
        ASSERT_EQ(layout.frames.size(), c.surfaces.size());
        ASSERT_EQ(layout.axes.size(), c.surfaces.size());
        EXPECT_EQ(layout.frames[0].origin.x, 0);
        EXPECT_EQ(layout.frames[0].origin.z, 0);
        for (size_t i = 1; i < c.surfaces.size(); ++i) {
            const FoldPoint step = minus(layout.frames[i].origin, layout.frames[i - 1].origin);
            EXPECT_NEAR(std::hypot(step.x, step.z), c.surfaces[i - 1].separation, 1e-9) << "surface " << i + 1;
            // The light travels along the axis from one vertex to the next.
            EXPECT_NEAR(dot(step, layout.axes[i - 1]), c.surfaces[i - 1].separation, 1e-9) << "surface " << i + 1;
        }
        // The field centre's axial ray comes in along +z and meets every surface
        // at its vertex, unless a tilted curved surface 1 leaves the launch
        // plane off square with the beam (the ray then meets it beside its vertex).
        const LayoutRay& axial = layout.rays[1];
        ASSERT_EQ(axial.field, FieldPoint::Centre);
        ASSERT_EQ(axial.pupilX, 0);
        ASSERT_EQ(axial.points.size(), c.surfaces.size() + 1);
        const FoldPoint stub = minus(axial.points[1], axial.points[0]);
        EXPECT_NEAR(stub.x, 0, 1e-12);
        EXPECT_GT(stub.z, 0);
        if (design.surfaces[1].tiltDeg != 0 && design.surfaces[1].curvature != 0) continue;
        for (size_t i = 0; i < c.surfaces.size(); ++i)
            EXPECT_NEAR(distance(axial.points[i + 1], layout.frames[i].origin), 0, 1e-9) << "surface " << i + 1;
    }
}

TEST(LayoutGeometry, AFlatTiltedByTTurnsTheAxisBy2T) {
    for (const double tilt : {45.0, 10.0, -30.0, 3.0}) {
        SCOPED_TRACE("tilt " + std::to_string(tilt));
        OpticalDesign design;
        buildDesign(design, {{96, 1, 0, 40}, {0, 0, tilt, 8}, {0, 0, 0, 0}}, 6, 0);
        const LayoutGeometry layout = computeLayoutGeometry(design);
        // An untilted flat would send the light straight back: the turn is measured from there.
        const FoldPoint back{-layout.axes[0].x, -layout.axes[0].z};
        EXPECT_NEAR(clockwiseDeg(back, layout.axes[1]), 2 * tilt, 1e-9);
        if (tilt == 45.0) {
            EXPECT_NEAR(dot(layout.axes[0], layout.axes[1]), 0, 1e-12);
        }
    }
}

TEST(LayoutGeometry, TheCassegrainSecondaryLiesBetweenThePrimaryAndItsFocus) {
    const OpticalDesign design = build(DESIGNS[1]);
    const LayoutGeometry layout = computeLayoutGeometry(design);
    const double primaryFocus = DESIGNS[1].surfaces[0].radius / 2;
    const double along = dot(minus(layout.frames[1].origin, layout.frames[0].origin), layout.axes[0]);
    EXPECT_GT(along, 0);
    EXPECT_LT(along, primaryFocus);
    // The focal plane lies behind the primary, seen from the incoming light.
    EXPECT_GT(layout.frames[2].origin.z, 0);
}

TEST(LayoutGeometry, EveryRayPointLiesOnItsSurface) {
    for (const DesignCase& c : DESIGNS) {
        SCOPED_TRACE(c.name);
        const OpticalDesign design = build(c);
        const LayoutGeometry layout = computeLayoutGeometry(design);
        ASSERT_EQ(layout.rays.size(), 9u);
        for (const LayoutRay& ray : layout.rays) {
            ASSERT_EQ(ray.points.size(), c.surfaces.size() + 1);
            for (size_t i = 0; i < c.surfaces.size(); ++i) {
                const FoldFrame& frame = layout.frames[i];
                const FoldPoint offset = minus(ray.points[i + 1], frame.origin);
                const double x = dot(offset, frame.xAxis);
                const double z = dot(offset, frame.zAxis);
                const Surface& surface = design.surfaces[i + 1];
                const auto sag = surfaceSag(surface, x);
                ASSERT_TRUE(sag);
                EXPECT_NEAR(z, *sag, 1e-9) << "surface " << i + 1 << " pupil x " << ray.pupilX;
                EXPECT_GE(x, layout.spans[i].minX - 1e-9);
                EXPECT_LE(x, layout.spans[i].maxX + 1e-9);
            }
        }
    }
}

TEST(LayoutGeometry, ARayThatMissesASurfaceEndsWhereItGotTo) {
    // A secondary sphere of radius 1.5 in a beam 4 wide: the axial ray meets
    // it, the marginal rays pass beside it.
    OpticalDesign design;
    buildDesign(design, {{100, 1, 0, 30}, {-1.5, 0, 0, 60}, {0, 0, 0, 0}}, 10, 0);
    const LayoutGeometry layout = computeLayoutGeometry(design);
    ASSERT_EQ(layout.failure, TraceFailureKind::RayMissesSurface);
    ASSERT_EQ(layout.rays.size(), 3u);
    for (const LayoutRay& ray : layout.rays) {
        if (ray.pupilX == 0) {
            EXPECT_FALSE(ray.failure);
            EXPECT_EQ(ray.points.size(), 4u);
        } else {
            EXPECT_EQ(ray.failure, TraceFailureKind::RayMissesSurface);
            EXPECT_EQ(ray.points.size(), 2u) << "the stub start and surface 1";
        }
    }
    // A pupil wider than surface 1 places no launch plane: no rays, the surfaces still placed.
    buildDesign(design, {{4, 0, 0, 30}, {0, 0, 0, 0}}, 10, 0);
    const LayoutGeometry wide = computeLayoutGeometry(design);
    EXPECT_EQ(wide.failure, TraceFailureKind::RayMissesSurface);
    EXPECT_TRUE(wide.rays.empty());
    ASSERT_EQ(wide.frames.size(), 2u);
    EXPECT_NEAR(distance(wide.frames[0].origin, wide.frames[1].origin), 30, 1e-12);
}

}  // namespace
