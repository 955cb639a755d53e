#pragma once
// Points and surface frames in the space of the whole telescope, for the
// path lengths of rays: the fold plane of the layout (x, z) with y, which no
// tilt turns. Surface 1's vertex is the origin.
#include <cmath>
#include <vector>

struct OpticalDesign;
struct Ray;

struct SpacePoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

inline SpacePoint operator-(const SpacePoint& a, const SpacePoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline SpacePoint operator+(const SpacePoint& a, const SpacePoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SpacePoint operator*(double s, const SpacePoint& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(const SpacePoint& a, const SpacePoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SpacePoint cross(const SpacePoint& a, const SpacePoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const SpacePoint& a) { return std::sqrt(dot(a, a)); }

// A surface's own frame: its vertex and its x and z axes (y is everywhere y).
struct SurfaceFrame3 {
    SpacePoint origin;
    SpacePoint xAxis;
    SpacePoint zAxis;
};

// The frames of surfaces 1 .. surfaceCount (entry 0 is surface 1), as the
// layout follows them.
std::vector<SurfaceFrame3> surfaceFrames(const OpticalDesign& design);

// The point at (x, y, z) of a surface's own frame.
inline SpacePoint inSpace(const SurfaceFrame3& frame, double x, double y, double z) {
    return {frame.origin.x + x * frame.xAxis.x + z * frame.zAxis.x, y,
            frame.origin.z + x * frame.xAxis.z + z * frame.zAxis.z};
}

// A point of space in a surface's own frame.
inline SpacePoint inFrame(const SurfaceFrame3& frame, const SpacePoint& p) {
    const SpacePoint r = p - frame.origin;
    return {dot(r, frame.xAxis), p.y, dot(r, frame.zAxis)};
}

// The direction of travel of a launched ray in front of surface 1, in space.
SpacePoint incomingDirection(const OpticalDesign& design, const Ray& launched);
