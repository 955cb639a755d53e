#include "analysis/pupil_obstruction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "design/optical_design.h"
#include "trace/frame_change.h"
#include "trace/surface_kind.h"

namespace {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

Point3 plus(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 times(Point3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A direction of the fold plane as a vector in space (y is across the plane).
Point3 inSpace(FoldPoint p) { return {p.x, 0, p.z}; }

// The point at (x, y, z) of a surface's own frame.
Point3 pointOfSurface(const FoldFrame& frame, double x, double y, double z) {
    const FoldPoint p = pointInFrame(frame, x, z);
    return {p.x, y, p.z};
}

// The rays of a field point before surface 1: where each starts on the
// launch plane and the one direction they all travel in.
struct IncomingBeam {
    const FoldFrame* first;  // surface 1's frame, which the launch plane is parallel to
    Point3 launchCentre;
    Point3 travel;
    double semiAperture;
    OpticalDesign launchReady;
    FieldPoint field;
};

IncomingBeam incomingBeam(const OpticalDesign& design, const LayoutGeometry& layout, FieldPoint field) {
    IncomingBeam beam{&layout.frames[0], {}, {}, design.semiAperture, withLaunchPlane(design), field};
    const Ray chief = launchRayAt(beam.launchReady, field, 0, 0);
    const double t = travelSign(beam.launchReady, 0);
    const FoldPoint direction = directionInFrame(incomingFrame(beam.launchReady), chief.l, chief.n);
    beam.travel = {direction.x * t, chief.m * t, direction.z * t};
    beam.launchCentre = pointOfSurface(*beam.first, 0, 0, -vertexDepth(beam.launchReady, 1));
    return beam;
}

// Where the ray of pupil point (x, y), as lengths, starts: the launch
// position is not turned by surface 1's tilt.
Point3 launchPoint(const IncomingBeam& beam, double x, double y) {
    return pointOfSurface(*beam.first, x, y, -vertexDepth(beam.launchReady, 1));
}

// How far along the travel the point q must go to reach the launch plane;
// positive for a point in front of it.
double toLaunchPlane(const IncomingBeam& beam, Point3 q) {
    const Point3 normal = inSpace(beam.first->zAxis);
    return dot(minus(beam.launchCentre, q), normal) / dot(beam.travel, normal);
}

// The pupil coordinates (as lengths) at which the ray through q meets the launch plane.
PupilSample launchCoordinates(const IncomingBeam& beam, Point3 q) {
    const Point3 at = plus(q, times(beam.travel, toLaunchPlane(beam, q)));
    return {dot(minus(at, beam.launchCentre), inSpace(beam.first->xAxis)), at.y};
}

// A point of the mirror's face: its outline's point (x, y) at the sag there.
std::optional<Point3> pointOfMirror(const OpticalDesign& design, const LayoutGeometry& layout,
                                    const MirrorOutline& outline, double x, double y) {
    const auto sag = surfaceSag(design.surface(outline.surface), std::hypot(x, y));
    if (!sag) return std::nullopt;
    return pointOfSurface(layout.frames[static_cast<size_t>(outline.surface - 1)], x, y, *sag);
}

// Point k of rimPoints around the outline's rim.
PupilSample rimPoint(const MirrorOutline& outline, int k, int rimPoints) {
    const double angle = (2 * std::numbers::pi * k) / rimPoints;
    return {outline.centreX + outline.semiAxisX * std::cos(angle), outline.centreY + outline.semiAxisY * std::sin(angle)};
}

}  // namespace

bool onMirror(const MirrorOutline& outline, double x, double y) {
    const double u = (x - outline.centreX) / outline.semiAxisX;
    const double v = (y - outline.centreY) / outline.semiAxisY;
    return (u * u) + (v * v) <= 1 + 2e-6;
}

std::optional<double> beamClearance(const OpticalDesign& design, const LayoutGeometry& layout, FieldPoint field,
                                    const MirrorOutline& outline, int rimPoints) {
    const IncomingBeam beam = incomingBeam(design, layout, field);
    std::vector<Point3> beamRim;
    for (int k = 0; k < rimPoints; ++k) {
        const double angle = (2 * std::numbers::pi * k) / rimPoints;
        beamRim.push_back(launchPoint(beam, beam.semiAperture * std::cos(angle), beam.semiAperture * std::sin(angle)));
    }
    std::optional<double> clearance;
    for (int k = 0; k < rimPoints; ++k) {
        const PupilSample local = rimPoint(outline, k, rimPoints);
        const auto q = pointOfMirror(design, layout, outline, local.x, local.y);
        if (!q || !(toLaunchPlane(beam, *q) > 0)) continue;
        // The distance square to the travel from the beam's edge, the rays through its rim.
        double nearest = std::numeric_limits<double>::infinity();
        for (const Point3& r : beamRim) {
            const Point3 w = minus(*q, r);
            nearest = std::min(nearest, std::sqrt(std::max(0.0, dot(w, w) - dot(w, beam.travel) * dot(w, beam.travel))));
        }
        const PupilSample at = launchCoordinates(beam, *q);
        const double signedDistance = std::hypot(at.x, at.y) < beam.semiAperture ? -nearest : nearest;
        if (!clearance || signedDistance < *clearance) clearance = signedDistance;
    }
    return clearance;
}

std::optional<double> beamClearance(const OpticalDesign& design, const LayoutGeometry& layout,
                                    const std::vector<MirrorOutline>& outlines, const ClearanceSampling& sampling) {
    std::optional<double> clearance;
    for (const FieldPoint field : sampling.fields)
        for (const MirrorOutline& outline : outlines)
            if (const auto c = beamClearance(design, layout, field, outline, sampling.rimPoints))
                if (!clearance || *c < *clearance) clearance = c;
    return clearance;
}
