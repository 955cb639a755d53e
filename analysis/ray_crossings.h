#pragma once
#include "trace/ray_trace.h"

// Quantities the residual table takes from a traced ray. A zero divisor means
// the light leaves parallel (or, for the chief ray's n, never reaches the
// image) and ends the command with the failure report of that kind.

// dividend / divisor, or a TraceFailure of the kind when the divisor is zero.
double quotient(double dividend, double divisor, TraceFailureKind kind);
double parallelQuotient(double dividend, double divisor);

// Zx: depth at which the ray's projection on the x-z plane crosses x = 0.
double xCrossingDepth(const Ray& ray);
// Zy and Xy: depth at which the ray crosses y = 0, and its x there.
double yCrossingDepth(const Ray& ray);
double yCrossingX(const Ray& ray);

// What the tangential crossing needs of a ray: its Zx, p = -l and n.
struct TangentialRay {
    double depth, p, n;
};
TangentialRay tangentialRay(const Ray& ray);

struct Crossing {
    double x, depth;
};
// Where the rays launched at x = +h (a) and x = -h (b) cross.
Crossing tangentialCrossing(const TangentialRay& a, const TangentialRay& b);

// Height of the chief ray at a depth, less the height of a focus there:
// |(l·(zC − zFocus))/n| − |xFocus|, zC being the chief ray's Zx.
double chiefRayComa(const Ray& chief, double zC, double zFocus, double xFocus);

// Tilt of the image surface in degrees from the focus shifts and heights at
// the two field edges; a magnitude below EPS is cut to exactly 0.
double imageTilt(double shiftMinus, double shiftPlus, double heightMinus, double heightPlus);
