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
    Ray ray;
    switch (field) {
        case FieldPoint::Centre: launchAxialRay(ray); break;
        case FieldPoint::MinusX: launchFieldRayX(design, ray, -1); break;
        case FieldPoint::PlusX: launchFieldRayX(design, ray, +1); break;
        case FieldPoint::Y: launchFieldRayY(design, ray); break;
        case FieldPoint::MirroredY:
            launchFieldRayY(design, ray);
            ray.m = -ray.m;
            break;
    }
    ray.x = px;
    ray.y = py;
    return ray;
}
