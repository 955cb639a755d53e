#include "analysis/layout_geometry.h"

#include <algorithm>
#include <cmath>

#include "design/optical_design.h"
#include "trace/frame_change.h"
#include "trace/surface_kind.h"
#include "trace/trace_loop.h"

namespace {

// The narrowest section drawn, as a fraction of the aperture: a focal plane
// on which the rays meet in one point still shows.
constexpr double MIN_SECTION_WIDTH = 1.0 / 8;
// The entrance stub, as a fraction of the largest distance between vertices,
// and never shorter than the aperture.
constexpr double STUB_FRACTION = 0.25;
// Points along the section of a curved surface.
constexpr int SECTION_STEPS = 64;

FoldPoint scaled(FoldPoint p, double factor) { return {p.x * factor, p.z * factor}; }

// Turns a frame by a surface's tilt, with the rotation the trace turns its rays by.
void turnFrame(FoldFrame& frame, const Surface& surface) {
    rotateByTilt(surface.tiltCos, surface.tiltSin, frame.xAxis.x, frame.zAxis.x);
    rotateByTilt(surface.tiltCos, surface.tiltSin, frame.xAxis.z, frame.zAxis.z);
}

double stubLength(const OpticalDesign& design, const std::vector<FoldFrame>& frames) {
    double extent = 0;
    for (const FoldFrame& a : frames)
        for (const FoldFrame& b : frames) extent = std::max(extent, std::hypot(a.origin.x - b.origin.x, a.origin.z - b.origin.z));
    return std::max(design.aperture, STUB_FRACTION * extent);
}

// The local x range each surface's rays use; empty while no ray has met it.
struct UsedRange {
    double minX = INFINITY;
    double maxX = -INFINITY;
};

// Traces one ray with the trace's own loop, collecting its points in the fold
// plane and the local x at which it meets each surface.
LayoutRay traceLayoutRay(const OpticalDesign& launchReady, const std::vector<FoldFrame>& frames, double stub,
                         FieldPoint field, double pupilX, std::vector<UsedRange>& used) {
    LayoutRay result{field, pupilX, {}, {}};
    Ray ray = launchRayAt(launchReady, field, pupilX, 0);
    // The launch point lies on the launch plane, parallel to surface 1's tangent
    // plane; the stub starts behind it against the direction of travel.
    const FoldFrame in = incomingFrame(launchReady);
    const FoldPoint travel = scaled(directionInFrame(in, ray.l, ray.n), travelSign(launchReady, 0));
    const FoldPoint launch = pointInFrame(frames[0], ray.x, -vertexDepth(launchReady, 1));
    result.points.push_back({launch.x - stub * travel.x, launch.z - stub * travel.z});
    try {
        traceRayVisiting(launchReady, ray, TraceMode::Full, [&](int i, const Ray& at) {
            const auto index = static_cast<size_t>(i - 1);
            result.points.push_back(pointInFrame(frames[index], at.x, at.z));
            used[index].minX = std::min(used[index].minX, at.x);
            used[index].maxX = std::max(used[index].maxX, at.x);
        });
    } catch (const TraceFailure& failure) {
        result.failure = failure.kind;
    }
    return result;
}

SectionSpan spanOf(const UsedRange& used, double minWidth) {
    double minX = used.minX;
    double maxX = used.maxX;
    if (minX > maxX) minX = maxX = 0;
    const double middle = (minX + maxX) / 2;
    if (maxX - minX < minWidth) {
        minX = std::min(minX, middle - minWidth / 2);
        maxX = std::max(maxX, middle + minWidth / 2);
    }
    return {minX, maxX};
}

// Local frames and axis directions of every surface, from the design alone,
// turned at each surface as the trace turns its rays.
void followSurfaceFrames(const OpticalDesign& design, std::vector<FoldFrame>& frames, std::vector<FoldPoint>& axes) {
    frames.clear();
    axes.clear();
    FoldFrame exit = incomingFrame(design);
    for (int i = 1; i <= design.surfaceCount; ++i) {
        const Surface& surface = design.surface(i);
        FoldFrame local = exit;
        // Surface 1's vertex is the origin; each later one lies along the exit axis of the one before.
        if (i > 1) local.origin = pointInFrame(exit, 0, vertexDepth(design, i));
        exit = local;
        if (surface.tiltDeg != 0) {
            turnFrame(local, surface);
            exit = local;
            turnFrame(exit, surface);
        }
        frames.push_back(local);
        axes.push_back(scaled(exit.zAxis, travelSign(design, i)));
    }
}

}  // namespace

FoldPoint directionInFrame(const FoldFrame& frame, double x, double z) {
    return {x * frame.xAxis.x + z * frame.zAxis.x, x * frame.xAxis.z + z * frame.zAxis.z};
}

FoldPoint pointInFrame(const FoldFrame& frame, double x, double z) {
    const FoldPoint offset = directionInFrame(frame, x, z);
    return {frame.origin.x + offset.x, frame.origin.z + offset.z};
}

FoldFrame incomingFrame(const OpticalDesign& design) {
    const double t = travelSign(design, 0);
    return {{0, 0}, {t, 0}, {0, t}};
}

LayoutGeometry computeLayoutGeometry(const OpticalDesign& design) {
    LayoutGeometry layout;
    followSurfaceFrames(design, layout.frames, layout.axes);
    std::vector<UsedRange> used(layout.frames.size());
    try {
        const OpticalDesign work = withLaunchPlane(design);
        const double stub = stubLength(work, layout.frames);
        const double h = work.semiAperture;
        std::vector<FieldPoint> fields{FieldPoint::Centre};
        if (work.fieldSin != 0) fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX});
        for (const FieldPoint field : fields)
            for (const double pupilX : {h, 0.0, -h}) {
                layout.rays.push_back(traceLayoutRay(work, layout.frames, stub, field, pupilX, used));
                if (!layout.failure) layout.failure = layout.rays.back().failure;
            }
    } catch (const TraceFailure& failure) {
        layout.failure = failure.kind;
    }
    const double minWidth = MIN_SECTION_WIDTH * design.aperture;
    for (const UsedRange& range : used) layout.spans.push_back(spanOf(range, minWidth));
    return layout;
}

std::vector<FoldPoint> sectionPoints(const OpticalDesign& design, const LayoutGeometry& layout, int i) {
    const auto index = static_cast<size_t>(i - 1);
    const Surface& surface = design.surface(i);
    const FoldFrame& frame = layout.frames[index];
    const SectionSpan& span = layout.spans[index];
    std::vector<FoldPoint> points;
    // A plane's section is straight: its two ends.
    const int steps = surfaceKindOf(surface) == SurfaceKind::Plane ? 1 : SECTION_STEPS;
    for (int step = 0; step <= steps; ++step) {
        const double x = span.minX + (span.maxX - span.minX) * step / steps;
        // Beyond its rim (an ellipsoid's, a small sphere's) a surface has no point.
        if (const auto sag = surfaceSag(surface, x)) points.push_back(pointInFrame(frame, x, *sag));
    }
    return points;
}
