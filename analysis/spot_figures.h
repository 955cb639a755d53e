#pragma once
// The rays a drawn spot is made of: where each ray of a pupil grid lands on
// the focal surface, in its own frame, from the field point's chief ray, at
// focus and with the focal surface moved along the axis. Through-focus spots
// are these at steps of the longitudinal tolerance (LA'toler).
#include <optional>
#include <vector>

#include "analysis/pupil_samples.h"
#include "analysis/spot_statistics.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// The whole hexapolar grid of the spot diagram: PUPIL_SAMPLES mirrored in x and y.
std::vector<PupilSample> hexapolarPupil();

struct SpotFigure {
    FieldPoint field = FieldPoint::Centre;
    // How far the focal surface was moved from the design's, along the light
    // (positive: away from the last mirror), in design units.
    double focusOffset = 0;
    // Landing points from the chief ray's, design units; nothing of a ray
    // that missed a surface.
    std::vector<LandingPoint> points;
    int lost = 0;
    // The chief ray missed a surface: no point is set.
    std::optional<TraceFailureKind> chiefFailure;
};

// The spot of the field point with the focal surface moved by `focusOffset`.
// Nothing when the launch plane cannot be placed.
std::optional<SpotFigure> spotFigure(const OpticalDesign& design, FieldPoint field, double focusOffset);

// The field points the spot diagram and the report show: the centre, with a
// field angle the four edges.
std::vector<FieldPoint> reportFieldPoints(const OpticalDesign& design);

constexpr int THROUGH_FOCUS_STEPS = 2;  // -2 .. +2 steps

struct ThroughFocusSpots {
    double step = 0;  // LA'toler, design units
    std::vector<double> offsets;
    // The rows: the field centre, and with a field angle the +x field edge;
    // each holds one spot per offset.
    std::vector<std::vector<SpotFigure>> rows;
};

// Nothing when the launch plane cannot be placed or the step is not a
// positive finite length.
std::optional<ThroughFocusSpots> throughFocusSpots(const OpticalDesign& design, double step);
