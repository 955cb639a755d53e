/*
 * Turns traced rays into axis crossings, coma and image tilt, with each division checked so that a
 * zero divisor throws.
 */
#include "analysis/ray_crossings.h"

#include <cmath>

#include "design/optical_design.h"

double quotient(double dividend, double divisor, TraceFailureKind kind) {
    // Only an exact zero throws; a tiny divisor can still overflow to infinity.
    if (divisor == 0) throw TraceFailure{kind};
    return dividend / divisor;
}

double parallelQuotient(double dividend, double divisor) {
    return quotient(dividend, divisor, TraceFailureKind::ParallelLightExits);
}

double xCrossingDepth(const Ray& ray) { return ray.z - parallelQuotient(ray.n * ray.x, ray.l); }

double yCrossingDepth(const Ray& ray) { return parallelQuotient(-ray.y * ray.n, ray.m) + ray.z; }

double yCrossingX(const Ray& ray) { return ray.x - parallelQuotient(ray.l * ray.y, ray.m); }

TangentialRay tangentialRay(const Ray& ray) { return {xCrossingDepth(ray), -ray.l, ray.n}; }

Crossing tangentialCrossing(const TangentialRay& a, const TangentialRay& b) {
    // Stepping tau from its x = 0 crossing puts ray a at x = p·tau, depth - n·tau. Depths 10 and
    // 12, p 0.6 and -0.6, n 0.8 give tau -1.25: x -0.75, depth 11.
    const double tau = parallelQuotient(b.p * (b.depth - a.depth), (b.n * a.p) - (b.p * a.n));
    return {a.p * tau, a.depth - a.n * tau};
}

double chiefRayComa(const Ray& chief, double zC, double zFocus, double xFocus) {
    // A chief ray at right angles to the axis never reaches the image.
    return std::fabs(quotient(chief.l * (zC - zFocus), chief.n, TraceFailureKind::RayMissesSurface)) -
           std::fabs(xFocus);
}

double imageTilt(double shiftMinus, double shiftPlus, double heightMinus, double heightPlus) {
    // Equal heights throw, even when the shifts are equal too.
    const double tilt = DEG_PER_RAD * std::atan(parallelQuotient(shiftMinus - shiftPlus, heightMinus - heightPlus));
    return std::fabs(tilt) < EPS ? 0.0 : tilt;
}
