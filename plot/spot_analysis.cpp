#include "plot/spot_analysis.h"

#include <array>
#include <cmath>
#include <numbers>

#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

// A ray of the field point started at the pupil point (px, py), launched as
// the spot diagram launches the rays of that spot.
Ray launchFieldSpotRay(const OpticalDesign& launchReady, SpotField field, double px, double py) {
    switch (field) {
        case SpotField::Centre: return launchRayAt(launchReady, FieldPoint::Centre, px, py);
        case SpotField::MinusX: return launchRayAt(launchReady, FieldPoint::MinusX, px, py);
        case SpotField::PlusX: return launchRayAt(launchReady, FieldPoint::PlusX, px, py);
        case SpotField::MinusY: return launchRayAt(launchReady, FieldPoint::Y, px, py);
        case SpotField::PlusY: break;
    }
    // The plot draws this spot as the mirror image of the y field; its own rays
    // are that launch with the direction mirrored in y.
    Ray ray = launchRayAt(launchReady, FieldPoint::Y, px, py);
    ray.m = -ray.m;
    return ray;
}

// Traces one ray of the field point from the pupil point; when it lands on
// the focal surface, its mirror intersections widen the footprints and its
// landing point is returned.
std::optional<LandingPoint> traceToFootprints(const OpticalDesign& launchReady, SpotField field,
                                              const PupilSample& point, std::vector<MirrorFootprint>& footprints) {
    const double semiAperture = launchReady.semiAperture;
    Ray ray = launchFieldSpotRay(launchReady, field, point.x * semiAperture, point.y * semiAperture);
    std::array<LandingPoint, MAX_SURFACES> hits;
    try {
        // The focal surface is not turned back out of its tilt: x and y stay in its own frame.
        traceRayVisiting(launchReady, ray, TraceMode::LastSurfaceFrame,
                         [&hits](int i, const Ray& at) { hits[static_cast<size_t>(i - 1)] = {at.x, at.y}; });
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
    if (!std::isfinite(ray.x) || !std::isfinite(ray.y)) return std::nullopt;
    for (size_t i = 0; i < footprints.size(); ++i) includeInFootprint(footprints[i], hits[i].x, hits[i].y);
    return LandingPoint{ray.x, ray.y};
}

// The statistics of one field point from the grid; the rim rays only widen
// the footprints, since they would weigh the pupil's edge too much.
SpotStatistics traceField(const OpticalDesign& launchReady, SpotField field, std::vector<LandingPoint>& landed,
                          std::vector<MirrorFootprint>& footprints) {
    landed.clear();
    int lost = 0;
    for (const PupilSample& point : densePupilGrid()) {
        if (const auto at = traceToFootprints(launchReady, field, point, footprints))
            landed.push_back(*at);
        else
            ++lost;
    }
    for (const PupilSample& point : pupilRim()) traceToFootprints(launchReady, field, point, footprints);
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

std::string_view spotFieldLabel(SpotField field) {
    switch (field) {
        case SpotField::Centre: return "centre";
        case SpotField::MinusX: return "-x";
        case SpotField::PlusX: return "+x";
        case SpotField::MinusY: return "-y";
        case SpotField::PlusY: return "+y";
    }
    return "centre";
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
    std::vector<SpotField> fields = {SpotField::Centre};
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {SpotField::MinusX, SpotField::PlusX, SpotField::MinusY, SpotField::PlusY});
    for (SpotField field : fields)
        analysis.spots.push_back({field, traceField(launchReady, field, landed, analysis.footprints)});
    return analysis;
}
