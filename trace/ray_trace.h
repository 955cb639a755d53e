#pragma once
#include <optional>

#include "design/optical_design.h"

// A ray: position and direction cosines, in the frame of the surface last met.
struct Ray {
    double x = 0, y = 0, z = 0;
    double l = 0, m = 0, n = 0;
};

enum class TraceFailureKind { RayMissesSurface, ParallelLightExits };

// Thrown from any depth of a trace; the command is abandoned.
struct TraceFailure {
    TraceFailureKind kind;
};

[[noreturn]] inline void rayMissesSurface() { throw TraceFailure{TraceFailureKind::RayMissesSurface}; }

// A unit vector normal to a surface, in the surface's own frame.
struct SurfaceNormal {
    double x = 0, y = 0, z = 0;
};

// What a trace leaves in the ray after a tilted last surface.
enum class TraceMode {
    // The whole ray in the exit frame of the last surface.
    Full,
    // x and y in the last surface's own tilted frame: the field-diameter pass
    // on a focal plane at the best tilt.
    LastSurfaceFrame,
    // Only x and y in the exit frame are valid, as the spot diagram reads them;
    // the rest of the final rotation is skipped.
    LandingPosition,
};

// Paraxial results and the collimation flag that persists between calls.
struct ParaxialState {
    double paraxialSagittal = 0;
    double paraxialTangential = 0;
    bool beamCollimated = false;
};

// Sets signedSeparation[0] to minus the sag of surface 1 at the pupil edge;
// RayMissesSurface when the pupil is wider than surface 1.
void setLaunchPlane(OpticalDesign& design);
// A copy of the design with its launch plane set, for tracing pupil rays
// without touching the design itself.
OpticalDesign withLaunchPlane(const OpticalDesign& design);
// The same copy, or nothing when the launch plane cannot be placed (the pupil
// is wider than surface 1), for analyses that report that case as no result.
std::optional<OpticalDesign> withLaunchPlanePlaced(const OpticalDesign& design);
// The launches are inline, so that a caller tracing a pupil grid pays no
// call for them and keeps the field's direction in registers.
inline void launchAxialRay(Ray& ray) { ray = Ray{0, 0, 0, 0, 0, 1}; }

// side -1 or +1: the ray travels toward -side·x at the field angle.
inline void launchFieldRayX(const OpticalDesign& design, Ray& ray, int side) {
    // Side -1 travels toward +x, side +1 toward -x, whatever the parity of the system.
    const double l = side < 0 ? design.fieldSin * design.mediumSign[1] : (-design.fieldSin) * design.mediumSign[1];
    ray = Ray{0, 0, 0, l, 0, design.fieldCos};
}

inline void launchFieldRayY(const OpticalDesign& design, Ray& ray) {
    ray = Ray{0, 0, 0, 0, design.fieldSin * design.mediumSign[1], design.fieldCos};
}

// The field points the launches serve: the axis, the x field of side -1 and
// of side +1, the y field, and its mirror image in y (which the spot diagram
// draws from the y field's rays, and the report traces with its own).
enum class FieldPoint { Centre, MinusX, PlusX, Y, MirroredY };

// A ray of the field point started at pupil (px, py), ready for the trace:
// the one launch rule of the residual table, the spot diagram and any reader
// tracing its own pupil grid.
inline Ray launchRayAt(const OpticalDesign& design, FieldPoint field, double px, double py) {
    Ray launched;
    switch (field) {
        case FieldPoint::Centre: launchAxialRay(launched); break;
        case FieldPoint::MinusX: launchFieldRayX(design, launched, -1); break;
        case FieldPoint::PlusX: launchFieldRayX(design, launched, +1); break;
        case FieldPoint::Y: launchFieldRayY(design, launched); break;
        case FieldPoint::MirroredY:
            launchFieldRayY(design, launched);
            launched.m = -launched.m;
            break;
    }
    launched.x = px;
    launched.y = py;
    return launched;
}

// traceRay, the trace of one ray through every surface, is in trace/trace_loop.h.
// One surface: into its local frame, to the intersection, reflected.
// RayMissesSurface when there is no intersection or a divisor is zero
// (a ray parallel to a tangent plane, a1 = 0, a zero normal).
void intersectSurface(const OpticalDesign& design, Ray& ray, int i);
// The paraxial sagittal and tangential image distances behind surface
// surfaceCount. ParallelLightExits when an image distance is undefined: an
// intermediate image on a vertex, or the tangential beam alone leaving parallel.
void paraxialFocus(const OpticalDesign& design, ParaxialState& paraxial);
void paraxialSurface(const OpticalDesign& design, ParaxialState& paraxial, int i, double& s, double& t);
