#pragma once
// The sizes behind the spot diagram: each field point's spot statistics from
// a dense, area-exact bundle of rays, and each mirror's footprint from the
// same rays and the pupil's rim. Every ray is launched as the plot launches
// the rays of its field point, and traced once.
#include <optional>
#include <vector>

#include "analysis/mirror_footprints.h"
#include "analysis/pupil_grid.h"
#include "analysis/pupil_samples.h"
#include "analysis/spot_statistics.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// Grid steps from the pupil centre to its rim: a square grid of spacing
// 1/57 of the pupil radius, clipped to the circle, holds 10 189 points of
// equal count, the rim points on the two axes among them (the workshop
// figures' shares of landed rays).
constexpr int PUPIL_GRID_STEPS = 57;

// The square grid of PUPIL_GRID_STEPS in units of the pupil radius, row by row.
const std::vector<PupilSample>& densePupilGrid();

// Points a degree apart on the pupil's rim. The grids stay inside the rim off the axes;
// these rays trace the beam's edge for the footprints and the geometric radius.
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

// Cells of the spots' pupil grid from the centre cell to the rim: 2·128 + 1
// cells across the pupil's diameter, 54 532 rays. Each ray stands for
// its cell's area inside the pupil circle (a cell across the rim is sampled
// at the centroid of that part), so the spot's moments are the continuous
// beam's to the square of the cell size: an RMS to 6e-5 of itself.
constexpr int SPOT_PUPIL_STEPS = 128;

// How densely the pupil is sampled and how many threads trace it. The
// results are the same for any number of threads.
struct SpotAnalysisOptions {
    int gridSteps = SPOT_PUPIL_STEPS;  // 565 steps hold a million rays
    int threads = 0;                   // 0: every core (one in the browser build)
};

// The spots' pupil grid of `steps`, row by row: areaExactPupilRows of
// 2·steps + 1 cells across, the centre cell on the axis, worked out on up to
// `threads` threads.
std::vector<std::vector<PupilCell>> spotPupilRows(int steps, int threads);

// Traces the spots' pupil grid at every field point. Nothing when the launch plane cannot
// be placed (a beam wider than surface 1); rays that miss a surface are
// counted as lost. The design is read only.
std::optional<SpotAnalysis> analyseSpots(const OpticalDesign& design, const SpotAnalysisOptions& options = {});
