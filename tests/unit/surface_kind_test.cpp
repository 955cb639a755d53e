// Each surface kind's operations describe one surface: the intersection lies
// on the sag, the normal is square to it, and the reflection obeys the mirror
// law about the normal.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/design_builder.h"
#include "trace/ray_trace.h"
#include "trace/surface_kind.h"

namespace {

struct KindCase {
    const char* name;
    double radius;
    double conicConstant;
    SurfaceKind kind;
};

// Concave and convex, with the exact boundaries between the kinds.
constexpr KindCase KINDS[] = {
    {"flat", 0, 0, SurfaceKind::Plane},
    {"flat with a conic constant", 0, 0.5, SurfaceKind::Plane},
    {"concave sphere", 80, 0, SurfaceKind::Sphere},
    {"convex sphere", -60, 0, SurfaceKind::Sphere},
    {"nearly a sphere", 80, 1e-15, SurfaceKind::Conic},
    {"paraboloid", 80, 1, SurfaceKind::Conic},
    {"hyperboloid", -60, 3, SurfaceKind::Conic},
    {"prolate ellipsoid", 80, 0.5, SurfaceKind::Conic},
    {"oblate ellipsoid", 80, -0.7, SurfaceKind::Conic},
};

double dot(const Ray& ray, const SurfaceNormal& normal) {
    return ray.l * normal.x + ray.m * normal.y + ray.n * normal.z;
}

TEST(SurfaceKind, IntersectionSagAndNormalDescribeOneSurface) {
    for (const KindCase& c : KINDS) {
        SCOPED_TRACE(c.name);
        OpticalDesign design;
        buildDesign(design, {{c.radius, c.conicConstant, 0, 20}, {0, 0, 0, 0}}, 10, 0);
        const Surface& surface = design.surface(1);
        ASSERT_EQ(surfaceKindOf(surface), c.kind);
        design.launchOffset() = 3;
        for (const Ray launched : {Ray{4, -2, 0, 0, 0, 1}, Ray{-3, 1, 0, 0.1, -0.05, std::sqrt(1 - 0.0125)}}) {
            Ray ray = launched;
            intersectSurface(design, ray, 1);
            const double h = std::hypot(ray.x, ray.y);
            const auto sag = surfaceSag(surface, h);
            ASSERT_TRUE(sag);
            EXPECT_NEAR(ray.z, *sag, 1e-12);

            // The normal is a unit vector square to the radial tangent of the sag.
            const SurfaceNormal normal = surfaceNormal(surface, ray.x, ray.y, ray.z);
            EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1, 1e-15);
            // Near the vertex: away from the centre of curvature; a plane's along +z.
            if (c.kind == SurfaceKind::Plane)
                EXPECT_EQ(normal.z, 1);
            else
                EXPECT_LT(normal.z * surface.signedRadius, 0);
            const double dh = 1e-6;
            const double slope = (*surfaceSag(surface, h + dh) - *surfaceSag(surface, h - dh)) / (2 * dh);
            EXPECT_NEAR((normal.x * ray.x + normal.y * ray.y) / h + normal.z * slope, 0, 1e-8);

            // The stored reflection is the negated mirror image: 2 (d.N) N - d.
            const double g = dot(launched, normal);
            EXPECT_NEAR(ray.l, 2 * g * normal.x - launched.l, 1e-13);
            EXPECT_NEAR(ray.m, 2 * g * normal.y - launched.m, 1e-13);
            EXPECT_NEAR(ray.n, 2 * g * normal.z - launched.n, 1e-13);
        }
    }
}

TEST(SurfaceKind, SagOfASphereOrConicEndsAtItsRim) {
    OpticalDesign design;
    buildDesign(design, {{10, 0, 0, 5}, {10, 0.5, 0, 5}, {0, 0.5, 0, 0}}, 2, 0);
    // A sphere reaches its radius, a prolate ellipsoid R/sqrt(k); a plane reaches everywhere.
    EXPECT_TRUE(surfaceSag(design.surface(1), 10));
    EXPECT_FALSE(surfaceSag(design.surface(1), 10.001));
    EXPECT_TRUE(surfaceSag(design.surface(2), 10 / std::sqrt(0.5) - 1e-9));
    EXPECT_FALSE(surfaceSag(design.surface(2), 10 / std::sqrt(0.5) + 1e-9));
    EXPECT_EQ(surfaceSag(design.surface(3), 1e30), 0.0);
}

}  // namespace
