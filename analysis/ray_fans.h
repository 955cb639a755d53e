#pragma once
// The ray fans of each field point: the transverse aberration on the focal
// surface (from the chief ray's landing point, in its own frame) of the rays
// along two lines of the pupil. The tangential fan runs along the field's
// direction (x for the centre and the x field edges, y for the y edges) and
// gives the aberration along it; the sagittal fan runs across and gives the
// aberration across.
#include <optional>
#include <vector>

#include "trace/ray_trace.h"

struct OpticalDesign;

// Pupil points of a fan, evenly from -1 to +1 of the pupil radius.
constexpr int RAY_FAN_POINTS = 41;

struct RayFan {
    FieldPoint field = FieldPoint::Centre;
    std::vector<double> pupil;  // in units of the pupil radius
    // Design units; NaN where the ray missed a surface.
    std::vector<double> tangential;
    std::vector<double> sagittal;
    // The chief ray missed a surface: the fans are empty.
    std::optional<TraceFailureKind> chiefFailure;
};

// The fans of the report's field points. Nothing when the launch plane cannot be placed.
std::optional<std::vector<RayFan>> computeRayFans(const OpticalDesign& design);
