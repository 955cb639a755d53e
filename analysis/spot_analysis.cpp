#include "analysis/spot_analysis.h"

#include <array>
#include <cmath>
#include <numbers>

#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

// Traces N rays of the field point from the pupil points side by side and
// hands each, in order, to `landedAt`: its landing point on the focal
// surface, or nothing when it missed a surface or landed at no finite
// position. The intersections of the rays that land widen the footprints. A
// group in which a ray misses is traced again ray by ray, to tell which.
template <size_t N, typename LandedAt>
void traceRays(const OpticalDesign& launchReady, FieldPoint field, const PupilSample* points,
               std::vector<MirrorFootprint>& footprints, LandedAt&& landedAt) {
    const double semiAperture = launchReady.semiAperture;
    std::array<Ray, N> rays;
    for (size_t lane = 0; lane < N; ++lane)
        rays[lane] = launchRayAt(launchReady, field, points[lane].x * semiAperture, points[lane].y * semiAperture);
    std::array<std::array<LandingPoint, MAX_SURFACES>, N> hits;
    try {
        // The focal surface is not turned back out of its tilt: x and y stay in its own frame.
        traceRaysVisiting(launchReady, rays, TraceMode::LastSurfaceFrame, [&hits](size_t lane, int i, const Ray& at) {
            hits[lane][static_cast<size_t>(i - 1)] = {at.x, at.y};
        });
    } catch (const TraceFailure&) {
        if constexpr (N == 1) {
            landedAt(std::nullopt);
        } else {
            for (size_t lane = 0; lane < N; ++lane)
                traceRays<1>(launchReady, field, points + lane, footprints, landedAt);
        }
        return;
    }
    for (size_t lane = 0; lane < N; ++lane) {
        const Ray& ray = rays[lane];
        if (!std::isfinite(ray.x) || !std::isfinite(ray.y)) {
            landedAt(std::nullopt);
            continue;
        }
        for (size_t i = 0; i < footprints.size(); ++i)
            includeInFootprint(footprints[i], hits[lane][i].x, hits[lane][i].y);
        landedAt(LandingPoint{ray.x, ray.y});
    }
}

// Rays traced side by side keep the processor busy while each waits on its
// divisions and square roots: four trace the report about a fifth faster
// than one at a time; more gained nothing.
constexpr size_t RAYS_SIDE_BY_SIDE = 4;

template <typename LandedAt>
void traceAll(const OpticalDesign& launchReady, FieldPoint field, const std::vector<PupilSample>& points,
              std::vector<MirrorFootprint>& footprints, LandedAt&& landedAt) {
    size_t k = 0;
    for (; k + RAYS_SIDE_BY_SIDE <= points.size(); k += RAYS_SIDE_BY_SIDE)
        traceRays<RAYS_SIDE_BY_SIDE>(launchReady, field, &points[k], footprints, landedAt);
    for (; k < points.size(); ++k) traceRays<1>(launchReady, field, &points[k], footprints, landedAt);
}

// The statistics of one field point from the grid; the rim rays only widen
// the footprints, since they would weigh the pupil's edge too much.
SpotStatistics traceField(const OpticalDesign& launchReady, FieldPoint field, std::vector<LandingPoint>& landed,
                          std::vector<MirrorFootprint>& footprints) {
    landed.clear();
    int lost = 0;
    traceAll(launchReady, field, densePupilGrid(), footprints, [&landed, &lost](std::optional<LandingPoint> at) {
        if (at)
            landed.push_back(*at);
        else
            ++lost;
    });
    traceAll(launchReady, field, pupilRim(), footprints, [](std::optional<LandingPoint>) {});
    return spotStatistics(landed, lost);
}

std::vector<PupilSample> pointsOnTheRim() {
    std::vector<PupilSample> rim;
    for (int k = 0; k < PUPIL_RIM_POINTS; ++k) {
        const double angle = (2 * std::numbers::pi * k) / PUPIL_RIM_POINTS;
        rim.push_back({std::cos(angle), std::sin(angle)});
    }
    return rim;
}

std::vector<PupilSample> squareGridInCircle() {
    std::vector<PupilSample> grid;
    constexpr int steps = PUPIL_GRID_STEPS;
    for (int j = -steps; j <= steps; ++j) {
        for (int i = -steps; i <= steps; ++i) {
            // Whole numbers decide which points lie in the circle, so the rim points are kept exactly.
            if (i * i + j * j > steps * steps) continue;
            grid.push_back({static_cast<double>(i) / steps, static_cast<double>(j) / steps});
        }
    }
    return grid;
}

}  // namespace

const std::vector<PupilSample>& densePupilGrid() {
    static const std::vector<PupilSample> grid = squareGridInCircle();
    return grid;
}

const std::vector<PupilSample>& pupilRim() {
    static const std::vector<PupilSample> rim = pointsOnTheRim();
    return rim;
}

std::optional<SpotAnalysis> analyseSpots(const OpticalDesign& design) {
    OpticalDesign launchReady;
    try {
        launchReady = withLaunchPlane(design);
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
    SpotAnalysis analysis;
    for (int i = 1; i < design.surfaceCount; ++i) analysis.footprints.push_back(MirrorFootprint{.surface = i});
    std::vector<LandingPoint> landed;
    landed.reserve(densePupilGrid().size());
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY});
    for (FieldPoint field : fields)
        analysis.spots.push_back({field, traceField(launchReady, field, landed, analysis.footprints)});
    return analysis;
}
