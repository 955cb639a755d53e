#pragma once
// The kinds of surface the trace knows, listed once: which kind a surface is,
// and the one switch that hands an operation the surface as its kind. Each
// kind keeps its intersection, sag, normal and paraxial power in its own
// header; a new kind is its header, one enumerator, its condition in
// surfaceKindOf and one case in visitSurfaceKind.
#include <optional>

#include "design/optical_design.h"
#include "trace/conic_surface.h"
#include "trace/plane_surface.h"
#include "trace/ray_trace.h"
#include "trace/sphere_surface.h"

enum class SurfaceKind { Plane, Sphere, Conic };

// Radius 0 is a plane whatever the conic factor; a conic factor of exactly 1
// is a sphere, any other a conic.
[[gnu::always_inline]] inline SurfaceKind surfaceKindOf(const Surface& surface) {
    if (surface.signedRadius == 0) return SurfaceKind::Plane;
    if (surface.conicFactor == 1) return SurfaceKind::Sphere;
    return SurfaceKind::Conic;
}

// Calls operation with the surface as its kind (PlaneSurface, SphereSurface,
// ConicSurface) and returns what it returns. Inlined, so that the trace loop
// pays one branch per surface.
template <typename Operation>
[[gnu::always_inline]] inline decltype(auto) visitSurfaceKind(const Surface& surface, Operation&& operation) {
    switch (surfaceKindOf(surface)) {
        case SurfaceKind::Plane: return operation(PlaneSurface::of(surface));
        case SurfaceKind::Sphere: return operation(SphereSurface::of(surface));
        case SurfaceKind::Conic: return operation(ConicSurface::of(surface));
    }
    __builtin_unreachable();
}

// The sag at height h in the surface's section, on the vertex side; none
// where the surface does not reach h. A plane's is 0.
inline std::optional<double> surfaceSag(const Surface& surface, double h) {
    return visitSurfaceKind(surface, [h](const auto& kind) { return kind.sag(h); });
}

// The unit normal at the point (x, y, z) of the surface in its own frame:
// at the vertex away from the centre of curvature, along +z for a plane.
inline SurfaceNormal surfaceNormal(const Surface& surface, double x, double y, double z) {
    return visitSurfaceKind(surface, [x, y, z](const auto& kind) { return kind.normal(x, y, z); });
}

// The paraxial power of the mirror met at the angle whose cosine is cosTilt,
// between the signed indices mu before it and muNext after it.
inline double paraxialPower(const Surface& surface, double cosTilt, double mu, double muNext) {
    return visitSurfaceKind(surface, [=](const auto& kind) { return kind.paraxialPower(cosTilt, mu, muNext); });
}
