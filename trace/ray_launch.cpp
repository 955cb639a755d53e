#include <cstring>

#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/surface_kind.h"

void setLaunchPlane(OpticalDesign& design) {
    // The launch plane passes through the rim of surface 1 at the pupil edge:
    // its offset is minus the sag there.
    const auto sag = surfaceSag(design.surface(1), design.semiAperture);
    if (!sag) rayMissesSurface();
    design.launchOffset() = -*sag;
}

OpticalDesign withLaunchPlane(const OpticalDesign& design) {
    OpticalDesign work = design;
    setLaunchPlane(work);
    return work;
}

std::optional<OpticalDesign> withLaunchPlanePlaced(const OpticalDesign& design) {
    try {
        return withLaunchPlane(design);
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
}

void launchAxialRay(Ray& ray) { ray = Ray{0, 0, 0, 0, 0, 1}; }

void launchFieldRayX(const OpticalDesign& design, Ray& ray, int side) {
    // Side -1 travels toward +x, side +1 toward -x, whatever the parity of the system.
    const double l = side < 0 ? design.fieldSin * design.mediumSign[1] : (-design.fieldSin) * design.mediumSign[1];
    ray = Ray{0, 0, 0, l, 0, design.fieldCos};
}

void launchFieldRayY(const OpticalDesign& design, Ray& ray) {
    ray = Ray{0, 0, 0, 0, design.fieldSin * design.mediumSign[1], design.fieldCos};
}

Ray launchRayAt(const OpticalDesign& design, FieldPoint field, double px, double py) {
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
    // Written as three pairs of fields, each one 16-byte store: the trace
    // loads the ray in 16-byte pairs, and a load that spans two 8-byte stores
    // cannot be forwarded from the store buffer but waits for both to reach
    // the cache, which keeps consecutive rays from overlapping.
    using FieldPair = double __attribute__((vector_size(16)));
    const FieldPair pairs[3] = {{px, py}, {launched.z, launched.l}, {launched.m, launched.n}};
    Ray ray;
    static_assert(sizeof(pairs) == sizeof(Ray));
    std::memcpy(&ray, pairs, sizeof(Ray));
    return ray;
}
