#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/surface_intersection.h"

void traceRay(const OpticalDesign& design, Ray& traced, int16_t menuSelection) {
    Ray ray = traced;
    const int count = design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        surface_intersection::intersectInPlace(design, ray, i);
        const Surface& surface = design.surfaces[static_cast<size_t>(i)];
        if (surface.tiltDeg == 0) continue;
        // The field-diameter pass reads x and y in the tilted focal plane itself.
        if (i == count && menuSelection == FIELD_PASS_MARKER) continue;
        const double c = surface.tiltCos;
        const double s = surface.tiltSin;
        // The spot diagram reads only x and y on the last surface.
        if (i == count && menuSelection == PLOT_MENU_ITEM) {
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
