#pragma once
// The work of one surface on a ray, always inlined with its kind's formulas
// so that the trace loop keeps the ray in registers from surface to surface:
// one call left in the loop puts the ray in memory and halves the trace's
// speed. Every operation is in its written order.
#include "design/optical_design.h"
#include "trace/frame_change.h"
#include "trace/ray_trace.h"
#include "trace/surface_kind.h"

namespace surface_intersection {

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
    // The kind's formulas must inline here as well, hence the attribute on the lambda.
    visitSurfaceKind(surface, [&ray, v](const auto& kind) __attribute__((always_inline)) { kind.intersect(ray, v); });
}

}  // namespace surface_intersection
