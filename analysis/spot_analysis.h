#pragma once
// The sizes behind the spot diagram: each field point's spot statistics from
// a dense, area-uniform bundle of rays, and each mirror's footprint from the
// same rays and the pupil's rim. Every ray is launched as the plot launches
// the rays of its field point, and traced once.
#include <optional>
#include <vector>

#include "analysis/mirror_footprints.h"
#include "analysis/pupil_samples.h"
#include "analysis/spot_statistics.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// Grid steps from the pupil centre to its rim: a square grid of spacing
// 1/57 of the pupil radius, clipped to the circle, holds 10 189 points,
// the rim points on the two axes among them.
constexpr int PUPIL_GRID_STEPS = 57;

// The square grid of PUPIL_GRID_STEPS in units of the pupil radius, row by row.
const std::vector<PupilSample>& densePupilGrid();
// The same grid with `steps` steps from the centre to the rim.
std::vector<PupilSample> densePupilGrid(int steps);

// Points a degree apart on the pupil's rim. Between its axis points the grid
// stays inside the rim by up to half a percent of the radius; these rays
// trace the beam's edge for the footprints.
constexpr int PUPIL_RIM_POINTS = 360;
const std::vector<PupilSample>& pupilRim();

struct FieldSpot {
    FieldPoint field;
    SpotStatistics statistics;  // on the focal surface, in its own frame
};

struct SpotAnalysis {
    std::vector<FieldSpot> spots;  // the centre; with a field angle the four edges
    // Surfaces 1 to the last mirror, each over the grid and rim rays of all
    // field points that reach the focal surface.
    std::vector<MirrorFootprint> footprints;
};

// How densely the pupil is sampled and how many threads trace it. The
// results are the same for any number of threads.
struct SpotAnalysisOptions {
    int gridSteps = PUPIL_GRID_STEPS;  // 565 steps hold a million rays
    int threads = 0;                   // 0: every core (one in the browser build)
};

// Traces the grid at every field point. Nothing when the launch plane cannot
// be placed (a beam wider than surface 1); rays that miss a surface are
// counted as lost. The design is read only.
std::optional<SpotAnalysis> analyseSpots(const OpticalDesign& design, const SpotAnalysisOptions& options = {});
