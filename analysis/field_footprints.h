#pragma once
// Where the beam of each field point meets each mirror: the rim of its
// footprint, traced from rays on the pupil's rim, in the mirror's own frame
// (x in the plane of the tilts, y across it).
#include <optional>
#include <vector>

#include "analysis/spot_statistics.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// Rays on the pupil's rim a field footprint is traced from.
constexpr int FOOTPRINT_RIM_RAYS = 72;

struct FieldFootprint {
    FieldPoint field = FieldPoint::Centre;
    // Per mirror (surface 1 first), the points its rim rays meet it at, in
    // order round the rim; a ray that missed a surface leaves no point from there on.
    std::vector<std::vector<LandingPoint>> rims;
};

// The report's field points. Nothing when the launch plane cannot be placed.
std::optional<std::vector<FieldFootprint>> computeFieldFootprints(const OpticalDesign& design);
