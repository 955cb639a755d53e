#pragma once
// The trace loop, always inlined: a caller can watch every intersection at no
// cost to the callers that do not (with IgnoreIntersections the loop compiles
// to the plain trace), and a caller that launches its own rays keeps each one
// in registers from the launch to the last surface, with no call and no trip
// through memory between them.
#include <array>
#include <cstddef>

#include "design/optical_design.h"
#include "trace/frame_change.h"
#include "trace/ray_trace.h"
#include "trace/surface_intersection.h"

// Does nothing with an intersection.
struct IgnoreIntersections {
    void operator()(int, const Ray&) const {}
};

// Turns the ray back out of surface i's tilt after its intersection, as the
// trace goes on to the next surface (see traceRayVisiting).
inline void leaveSurface(const OpticalDesign& design, Ray& ray, int i, TraceMode mode) {
    const Surface& surface = design.surface(i);
    if (surface.tiltDeg == 0) return;
    const bool last = i == design.surfaceCount;
    // The field-diameter pass reads x and y in the tilted focal plane itself.
    if (last && mode == TraceMode::LastSurfaceFrame) return;
    const double c = surface.tiltCos;
    const double s = surface.tiltSin;
    // The spot diagram reads only x and y on the last surface.
    if (last && mode == TraceMode::LandingPosition) {
        ray.x = c * ray.x + s * ray.z;
        return;
    }
    // Turn back out by the same rotation, so the exit frame follows the reflected axis.
    rotateByTilt(c, s, ray.l, ray.n);
    rotateByTilt(c, s, ray.x, ray.z);
}

// Traces N independent rays side by side, surface after surface, each
// exactly as traceRay traces it: the processor overlaps their chains of
// divisions and square roots. Calls onIntersection(lane, i, ray) after
// surface i as traceRayVisiting does. A ray that misses a surface throws
// TraceFailure and abandons all N.
template <size_t N, typename OnIntersection>
[[gnu::always_inline]] inline void traceRaysVisiting(const OpticalDesign& design, std::array<Ray, N>& traced,
                                                     TraceMode mode, OnIntersection&& onIntersection) {
    std::array<Ray, N> rays = traced;
    const int count = design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        for (size_t lane = 0; lane < N; ++lane) surface_intersection::intersectInPlace(design, rays[lane], i);
        for (size_t lane = 0; lane < N; ++lane) onIntersection(lane, i, static_cast<const Ray&>(rays[lane]));
        for (size_t lane = 0; lane < N; ++lane) leaveSurface(design, rays[lane], i, mode);
    }
    traced = rays;
}

// Traces like traceRay and calls onIntersection(i, ray) after surface i, with
// the ray in surface i's local frame at the intersection point and already
// reflected, before the frame turns back out of a tilt.
template <typename OnIntersection>
[[gnu::always_inline]] inline void traceRayVisiting(const OpticalDesign& design, Ray& traced, TraceMode mode,
                                                    OnIntersection&& onIntersection) {
    std::array<Ray, 1> rays = {traced};
    traceRaysVisiting(design, rays, mode, [&onIntersection](size_t, int i, const Ray& ray) { onIntersection(i, ray); });
    traced = rays[0];
}

// Traces through surfaces 1..surfaceCount. Allocates nothing.
[[gnu::always_inline]] inline void traceRay(const OpticalDesign& design, Ray& ray, TraceMode mode = TraceMode::Full) {
    traceRayVisiting(design, ray, mode, IgnoreIntersections{});
}
