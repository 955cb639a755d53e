/*
 * Wraps the inlined surface step as an ordinary call.
 */
#include "trace/surface_intersection.h"

void intersectSurface(const OpticalDesign& design, Ray& ray, int i) {
    // A miss throws before the copy back, leaving the caller's ray unchanged.
    Ray local = ray;
    surface_intersection::intersectInPlace(design, local, i);
    ray = local;
}
