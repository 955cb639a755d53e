#pragma once
// The folded telescope in one frame of the fold plane: where every surface
// lies, where the axis goes after it, and where the rays of a small bundle
// meet each surface. All tilts turn about y, so the system lies in the x-z
// plane; surface 1's vertex is the origin and the light comes in along +z.
#include <cmath>
#include <optional>
#include <vector>

#include "trace/ray_trace.h"

struct OpticalDesign;

// A point or a direction in the fold plane, in design units.
struct FoldPoint {
    double x = 0;
    double z = 0;
};

// Both coordinates finite; a degenerate design can give points that are not.
inline bool isFinite(FoldPoint p) { return std::isfinite(p.x) && std::isfinite(p.z); }

// A surface's local frame in the fold plane: its vertex and the directions of
// its x and z axes.
struct FoldFrame {
    FoldPoint origin;
    FoldPoint xAxis;
    FoldPoint zAxis;
};

// One ray of the bundle: its field point, where it starts in the pupil and the
// points it reaches, from the start of its entrance stub to the last surface
// it met. A ray that fails to trace ends where it got to, with the failure.
struct LayoutRay {
    FieldPoint field;
    double pupilX;
    std::vector<FoldPoint> points;
    std::optional<TraceFailureKind> failure;
};

// The range of local x a surface is drawn over: the rays' range on it, widened
// about its middle to at least the minimum section width.
struct SectionSpan {
    double minX;
    double maxX;
};

struct LayoutGeometry {
    // Per surface 1..surfaceCount (entry 0 is surface 1): the local frame, the
    // direction of travel along the axis after the surface, and the span.
    std::vector<FoldFrame> frames;
    std::vector<FoldPoint> axes;
    std::vector<SectionSpan> spans;
    // Field centre: the two x-marginal rays and the axial ray; with a field
    // angle, each x field edge: the two marginal rays and the chief ray.
    std::vector<LayoutRay> rays;
    // The first failure: the launch plane, or the first ray that failed.
    std::optional<TraceFailureKind> failure;
};

// The vector of a frame's local components (x, z), and the point at local (x, z).
FoldPoint directionInFrame(const FoldFrame& frame, double x, double z);
FoldPoint pointInFrame(const FoldFrame& frame, double x, double z);
// The frame the directions in front of surface 1 are stored in: its z axis
// points along the incoming light whatever the parity of the system.
FoldFrame incomingFrame(const OpticalDesign& design);

// The whole layout: the frames, the ray bundle traced with the trace's own
// loop, and the section spans. The design is read only.
LayoutGeometry computeLayoutGeometry(const OpticalDesign& design);

// The section of surface i (1-based) across its span, as points in the fold
// plane: the conic itself for a curved surface, the two ends for a plane.
std::vector<FoldPoint> sectionPoints(const OpticalDesign& design, const LayoutGeometry& layout, int i);
