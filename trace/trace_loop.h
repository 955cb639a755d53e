#pragma once
// The trace loop, inline so that a caller can watch every intersection at no
// cost to the callers that do not: with IgnoreIntersections the loop compiles
// to the plain trace.
#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/surface_intersection.h"

// Does nothing with an intersection.
struct IgnoreIntersections {
    void operator()(int, const Ray&) const {}
};

// Traces like traceRay and calls onIntersection(i, ray) after surface i, with
// the ray in surface i's local frame at the intersection point and already
// reflected, before the frame turns back out of a tilt.
template <typename OnIntersection>
inline void traceRayVisiting(const OpticalDesign& design, Ray& traced, TraceMode mode,
                             OnIntersection&& onIntersection) {
    Ray ray = traced;
    const int count = design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        surface_intersection::intersectInPlace(design, ray, i);
        onIntersection(i, static_cast<const Ray&>(ray));
        const Surface& surface = design.surfaces[static_cast<size_t>(i)];
        if (surface.tiltDeg == 0) continue;
        // The field-diameter pass reads x and y in the tilted focal plane itself.
        if (i == count && mode == TraceMode::LastSurfaceFrame) continue;
        const double c = surface.tiltCos;
        const double s = surface.tiltSin;
        // The spot diagram reads only x and y on the last surface.
        if (i == count && mode == TraceMode::LandingPosition) {
            ray.x = c * ray.x + s * ray.z;
            continue;
        }
        // Turn back out by the same rotation, so the exit frame follows the reflected axis.
        const double z0 = ray.z;
        const double l0 = ray.l;
        ray.l = c * ray.l + s * ray.n;
        ray.n = c * ray.n - s * l0;
        ray.z = c * ray.z - s * ray.x;
        ray.x = c * ray.x + s * z0;
    }
    traced = ray;
}
