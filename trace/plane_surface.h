#pragma once
// The plane z = 0: a flat mirror, and every surface of radius 0 whatever its
// conic constant. Its intersection is also the first step of a conic's.
#include <cmath>
#include <optional>

#include "design/optical_design.h"
#include "trace/ray_trace.h"

// Moves the ray along its direction to the plane z = v and makes the vertex
// the origin. A ray parallel to the plane never meets it.
[[gnu::always_inline]] inline void meetTangentPlane(Ray& ray, double v) {
    if (ray.n == 0) rayMissesSurface();
    const double d = ray.z - v;
    const double u = d / ray.n;
    ray.x = ray.x - ray.l * u;
    ray.y = ray.y - ray.m * u;
    ray.z = 0;
}

struct PlaneSurface {
    static PlaneSurface of(const Surface&) { return {}; }

    // To the plane, then the negated mirror image of the direction, with n made positive.
    [[gnu::always_inline]] void intersect(Ray& ray, double v) const {
        meetTangentPlane(ray, v);
        ray.l = -ray.l;
        ray.m = -ray.m;
        ray.n = std::fabs(ray.n);
    }

    std::optional<double> sag(double) const { return 0.0; }
    // Along +z, by choice: a plane has no centre of curvature to point away from.
    SurfaceNormal normal(double, double, double) const { return {0, 0, 1}; }
    // A flat mirror has no power: a parallel beam leaves it parallel.
    double paraxialPower(double, double, double) const { return 0; }
};
