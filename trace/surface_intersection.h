#pragma once
// The formulas of one surface, always inlined so that the trace loop keeps
// the ray in registers from surface to surface: one call left in the loop
// puts the ray in memory and halves the trace's speed. Every operation is in
// its written order.
#include <cmath>

#include "design/optical_design.h"
#include "trace/frame_change.h"
#include "trace/ray_trace.h"

namespace surface_intersection {

[[noreturn]] inline void rayMissesSurface() { throw TraceFailure{TraceFailureKind::RayMissesSurface}; }

// Sphere of radius R about (0, 0, R): the intersection on the vertex side, then
// the negated mirror image of the direction.
[[gnu::always_inline]] inline void reflectOnSphere(Ray& ray, double R, double v) {
    const double sigma = R > 0 ? 1.0 : -1.0;
    const double d = ray.z - v;
    const double w = d - R;
    const double q = (((R * R) - (ray.x * ray.x)) - (ray.y * ray.y)) - (w * w);
    const double b = ((ray.x * ray.l) + (ray.y * ray.m)) + (w * ray.n);
    const double disc = (b * b) + q;
    // The negated test also refuses a discriminant that overflowed into NaN.
    if (!(disc >= 0)) rayMissesSurface();
    const double r = std::sqrt(disc);
    const double t = (r * sigma) + b;
    ray.x = ray.x - ray.l * t;
    ray.y = ray.y - ray.m * t;
    ray.z = d - ray.n * t;
    const double cosIncidence = r / std::fabs(R);
    const double cosReflection = std::sqrt(1 + ((cosIncidence * cosIncidence) - 1));
    const double g = cosIncidence + cosReflection;
    ray.l = (-ray.l) - ((ray.x * g) / R);
    ray.m = (-ray.m) - ((ray.y * g) / R);
    ray.n = (-ray.n) - (((ray.z - R) * g) / R);
}

// Conic x² + y² + k·z² = 2·R·z, starting from the point on the tangent plane.
[[gnu::always_inline]] inline void reflectOnConic(Ray& ray, double R, double k) {
    const double a2 = ((ray.l * ray.l) + (ray.m * ray.m)) + ((ray.n * ray.n) * k);
    const double a1 = (((ray.l * ray.x) + (ray.m * ray.y)) - (ray.n * R)) * 2;
    const double a0 = (ray.x * ray.x) + (ray.y * ray.y);
    // a1 = 0 leaves the linear root undefined and the choice of root without a side.
    if (a1 == 0) rayMissesSurface();
    double t;
    if (a2 == 0) {
        t = (-a0) / a1;
    } else {
        const double disc = (a1 * a1) - ((a2 * 4) * a0);
        if (!(disc >= 0)) rayMissesSurface();
        // The root nearer the tangent plane, in the form free of cancellation.
        t = (-2 * a0) / (((a1 / std::fabs(a1)) * std::sqrt(disc)) + a1);
    }
    ray.x = (ray.l * t) + ray.x;
    ray.y = (ray.m * t) + ray.y;
    ray.z = ray.n * t;
    const double p = (ray.z * k) - R;
    const double len = std::sqrt((p * p) + ((ray.x * ray.x) + (ray.y * ray.y)));
    if (len == 0) rayMissesSurface();
    double nx = ray.x / len;
    double ny = ray.y / len;
    double nz = p / len;
    // The normal points to the same side as the ray's n.
    if (0 > ray.n * nz) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const double g = ((ray.l * nx) + (ray.m * ny)) + (ray.n * nz);
    ray.l = ((g * 2) * nx) - ray.l;
    ray.m = ((g * 2) * ny) - ray.m;
    ray.n = ((g * 2) * nz) - ray.n;
}

// The whole work of surface i on a ray held by the caller.
[[gnu::always_inline]] inline void intersectInPlace(const OpticalDesign& design, Ray& ray, int i) {
    const Surface& surface = design.surface(i);
    const double separation = vertexDepth(design, i);
    double v = separation;
    if (surface.tiltDeg != 0) {
        const double c = surface.tiltCos;
        const double s = surface.tiltSin;
        // Surface 1 keeps the launch plane parallel to its tangent plane: only the direction turns.
        if (i != 1) {
            rotateByTilt(c, s, ray.x, ray.z);
            ray.x = ray.x - s * separation;
            v = c * v;
        }
        rotateByTilt(c, s, ray.l, ray.n);
    }
    const double R = surface.signedRadius;
    const double k = surface.conicFactor;
    if (R != 0 && k == 1) {
        reflectOnSphere(ray, R, v);
        return;
    }
    // Plane and conic: first to the tangent plane z = v. A ray parallel to it never meets it.
    if (ray.n == 0) rayMissesSurface();
    const double d = ray.z - v;
    const double u = d / ray.n;
    ray.x = ray.x - ray.l * u;
    ray.y = ray.y - ray.m * u;
    ray.z = 0;
    if (R == 0) {
        ray.l = -ray.l;
        ray.m = -ray.m;
        ray.n = std::fabs(ray.n);
        return;
    }
    reflectOnConic(ray, R, k);
}

}  // namespace surface_intersection
