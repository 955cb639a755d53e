#include "analysis/wavefront.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/for_each_index.h"
#include "analysis/mirror_shadows.h"
#include "analysis/pupil_grid.h"
#include "analysis/workshop_figures.h"
#include "analysis/wavefront_geometry.h"
#include "analysis/zernike.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

namespace {

// The direction step of the rays that find the exit pupil, in radians.
constexpr double PUPIL_PROBE_ANGLE = 1e-4;
// Radii of the encircled energy when the sampling names none.
constexpr int ENCIRCLED_POINTS = 20;
constexpr double ENCIRCLED_AIRY_RADII = 5;

// A ray traced through every surface: where it met each, in the surface's
// own frame and in space.
struct RayPath {
    std::vector<SpacePoint> local;
    std::vector<SpacePoint> global;
};

// Traces the ray into `path`, whose storage is kept from ray to ray.
void tracePath(const OpticalDesign& ready, const std::vector<SurfaceFrame3>& frames, Ray ray, RayPath& path) {
    path.local.clear();
    path.global.clear();
    traceRayVisiting(ready, ray, TraceMode::Full, [&](int i, const Ray& at) {
        path.local.push_back({at.x, at.y, at.z});
        path.global.push_back(inSpace(frames[static_cast<size_t>(i - 1)], at.x, at.y, at.z));
    });
}

RayPath tracePath(const OpticalDesign& ready, const std::vector<SurfaceFrame3>& frames, Ray ray) {
    RayPath path;
    path.local.reserve(frames.size());
    path.global.reserve(frames.size());
    tracePath(ready, frames, ray, path);
    return path;
}

// The path from the plane through surface 1's vertex normal to the incoming
// light, to the focal surface.
double pathToFocalSurface(const RayPath& path, const SpacePoint& incoming) {
    double total = dot(path.global[0], incoming);
    for (size_t i = 1; i < path.global.size(); ++i) total += length(path.global[i] - path.global[i - 1]);
    return total;
}

// The direction of travel onto the focal surface.
SpacePoint imageDirection(const RayPath& path) {
    const size_t n = path.global.size();
    const SpacePoint d = path.global[n - 1] - path.global[n - 2];
    return (1 / length(d)) * d;
}

struct ReferenceSphere {
    SpacePoint centre;
    double radius = 0;
    // +1 when the exit pupil lies beyond the image along the light, -1 before it.
    double side = -1;
};

// The launched ray of the field point turned by a small angle in x or in y.
Ray probeRay(const OpticalDesign& ready, FieldPoint field, bool inX) {
    Ray ray = launchRayAt(ready, field, 0, 0);
    (inX ? ray.l : ray.m) += PUPIL_PROBE_ANGLE;
    ray.n = std::copysign(std::sqrt(1 - ray.l * ray.l - ray.m * ray.m), ray.n);
    return ray;
}

ReferenceSphere referenceSphere(const OpticalDesign& ready, const std::vector<SurfaceFrame3>& frames, FieldPoint field,
                                const RayPath& chief) {
    const SpacePoint centre = chief.global.back();
    const SpacePoint u = imageDirection(chief);
    double sum = 0;
    int found = 0;
    for (const bool inX : {true, false}) {
        const RayPath probe = tracePath(ready, frames, probeRay(ready, field, inX));
        const SpacePoint v = imageDirection(probe);
        const SpacePoint normal = cross(u, v);
        const double across = dot(normal, normal);
        if (!(across > 1e-24)) continue;
        // Closest approach of the probe's line to the chief ray's, along the chief ray from the image.
        sum += dot(cross(probe.global.back() - centre, v), normal) / across;
        ++found;
    }
    double along = 0;
    if (found > 0)
        along = sum / found;
    else
        along = dot(chief.global[chief.global.size() - 2] - centre, u);
    return {centre, std::fabs(along), along > 0 ? 1.0 : -1.0};
}

// The path from the focal surface back (or on) to the reference sphere.
double toReferenceSphere(const ReferenceSphere& sphere, const RayPath& path) {
    const SpacePoint u = imageDirection(path);
    const SpacePoint w = path.global.back() - sphere.centre;
    const double b = dot(u, w);
    const double c = dot(w, w) - sphere.radius * sphere.radius;
    const double root = std::sqrt(std::max(0.0, b * b - c));
    return -b + sphere.side * root;
}

struct Weighted {
    double sum = 0;
    double squares = 0;
    double weight = 0;
    double low = INFINITY;
    double high = -INFINITY;
};

void removeTerms(const std::vector<PupilValue>& samples, const ZernikeNormalEquations& equations, int terms,
                 double& rms, double& pv, std::vector<double>* residualOut) {
    const auto fit = solveZernikeFit(equations, terms);
    if (!fit) {
        rms = pv = NAN;
        return;
    }
    const std::vector<double> residual = zernikeResidual(samples, *fit);
    Weighted w;
    for (size_t i = 0; i < samples.size(); ++i) {
        w.squares += samples[i].weight * residual[i] * residual[i];
        w.weight += samples[i].weight;
        w.low = std::min(w.low, residual[i]);
        w.high = std::max(w.high, residual[i]);
    }
    rms = std::sqrt(w.squares / w.weight);
    pv = w.high - w.low;
    if (residualOut) *residualOut = residual;
}

bool alongX(FieldPoint field) { return field != FieldPoint::Y && field != FieldPoint::MirroredY; }

// The sine of the beam's semi-angle from the marginal rays of each section,
// along the focal surface's own x and y.
double numericalAperture(const OpticalDesign& ready, const std::vector<SurfaceFrame3>& frames, FieldPoint field) {
    const double h = ready.semiAperture;
    const SurfaceFrame3& focal = frames.back();
    auto component = [&](double px, double py, bool inX) {
        const SpacePoint u = imageDirection(tracePath(ready, frames, launchRayAt(ready, field, px, py)));
        return inX ? dot(u, focal.xAxis) : u.y;
    };
    const double sx = std::fabs(component(h, 0, true) - component(-h, 0, true)) / 2;
    const double sy = std::fabs(component(0, h, false) - component(0, -h, false)) / 2;
    return (sx + sy) / 2;
}

FieldWavefront analyseField(const OpticalDesign& ready, const std::vector<SurfaceFrame3>& frames,
                            const std::vector<OutlinePolygon>& outlines, const std::vector<LiftedOutline>& lifted,
                            const PupilGrid& grid, const WavefrontSampling& sampling, FieldPoint field) {
    FieldWavefront result{};
    result.field = field;
    const double h = ready.semiAperture;
    const double lambda = sampling.wavelength;
    const int m = grid.cellsAcross;
    RayPath chief;
    ReferenceSphere sphere;
    try {
        chief = tracePath(ready, frames, launchRayAt(ready, field, 0, 0));
        sphere = referenceSphere(ready, frames, field, chief);
        result.numericalAperture = numericalAperture(ready, frames, field);
    } catch (const TraceFailure& failure) {
        result.failure = failure.kind;
        return result;
    }
    const SpacePoint incoming = incomingDirection(ready, launchRayAt(ready, field, 0, 0));
    const double chiefPath = pathToFocalSurface(chief, incoming) + toReferenceSphere(sphere, chief);

    result.pupil.cellsAcross = m;
    result.pupil.amplitude.assign(static_cast<size_t>(m) * static_cast<size_t>(m), 0);
    result.pupil.opdWaves.assign(result.pupil.amplitude.size(), 0);
    std::vector<PupilValue> samples;
    std::vector<size_t> sampleCell;
    samples.reserve(grid.cells.size());
    sampleCell.reserve(grid.cells.size());
    struct Landing {
        double x, y, weight;
    };
    // Where the rays land, for the geometric spot of the image figures.
    std::vector<Landing> landings;
    if (sampling.imageFigures) landings.reserve(grid.cells.size());
    const std::vector<PupilShadow> shadows = incomingShadows(ready, frames[0], lifted, incoming);
    const std::vector<double> shadowed = shadowedShares(shadows, grid);
    RayPath path;
    double total = 0, obstructed = 0, lost = 0;
    for (size_t k = 0; k < grid.cells.size(); ++k) {
        const PupilCell& cell = grid.cells[k];
        total += cell.weight;
        // The part of the cell that the light reaches surface 1 through.
        const double weight = cell.weight * (1 - shadowed[k]);
        obstructed += cell.weight - weight;
        if (weight <= 0) continue;
        try {
            tracePath(ready, frames, launchRayAt(ready, field, cell.x * h, cell.y * h), path);
        } catch (const TraceFailure&) {
            lost += weight;
            continue;
        }
        if (stoppedBetweenMirrors(ready, frames, outlines, path.global)) {
            obstructed += weight;
            continue;
        }
        const double opd = pathToFocalSurface(path, incoming) + toReferenceSphere(sphere, path) - chiefPath;
        if (!std::isfinite(opd)) {
            lost += weight;
            continue;
        }
        samples.push_back({cell.x, cell.y, weight, opd / lambda});
        sampleCell.push_back(static_cast<size_t>(cell.row * m + cell.column));
        if (sampling.imageFigures) landings.push_back({path.local.back().x, path.local.back().y, weight});
    }
    result.obstructedFraction = obstructed / total;
    result.lostFraction = lost / total;

    // One set of normal equations serves the fits of 3, 4 and every term; its
    // leading block is the fit of the first terms alone, to the bit, so
    // without the image figures the equations stop at defocus.
    const int fittedTerms = sampling.imageFigures ? ZERNIKE_TERMS : 4;
    const ZernikeNormalEquations equations = zernikeNormalEquations(samples, fittedTerms);
    std::vector<double> tiltRemoved;
    removeTerms(samples, equations, 3, result.rmsWaves, result.pvWaves, &tiltRemoved);
    removeTerms(samples, equations, 4, result.rmsWavesDefocusRemoved, result.pvWavesDefocusRemoved, nullptr);
    if (tiltRemoved.empty()) {
        result.failure = TraceFailureKind::RayMissesSurface;
        return result;
    }
    const double sigma = 2 * std::numbers::pi * result.rmsWaves;
    result.strehlMarechal = std::exp(-(sigma * sigma));
    for (size_t i = 0; i < samples.size(); ++i) {
        result.pupil.amplitude[sampleCell[i]] = samples[i].weight;
        result.pupil.opdWaves[sampleCell[i]] = tiltRemoved[i];
    }
    if (!sampling.imageFigures) return result;
    if (const auto terms = solveZernikeFit(equations, ZERNIKE_TERMS))
        for (int j = 0; j < ZERNIKE_TERMS; ++j)
            result.zernike.push_back({j + 1, ZERNIKE_NAMES[static_cast<size_t>(j)].name, (*terms)[static_cast<size_t>(j)]});

    // The geometric spot about its centroid, each ray with its cell's area.
    double sw = 0, sx = 0, sy = 0;
    for (const Landing& l : landings) {
        sw += l.weight;
        sx += l.weight * l.x;
        sy += l.weight * l.y;
    }
    std::vector<std::pair<double, double>> distances;  // (distance, weight)
    distances.reserve(landings.size());
    double farthest = 0;
    for (const Landing& l : landings) {
        distances.push_back({std::hypot(l.x - sx / sw, l.y - sy / sw), l.weight});
        farthest = std::max(farthest, distances.back().first);
    }

    const double na = result.numericalAperture;
    std::vector<double> radii = sampling.encircledRadii;
    if (radii.empty()) {
        const double airy = 0.61 * lambda / na;
        const double reach = std::max(ENCIRCLED_AIRY_RADII * airy, farthest);
        for (int i = 1; i <= ENCIRCLED_POINTS; ++i) radii.push_back(reach * i / ENCIRCLED_POINTS);
    }
    result.encircledRadius = radii;
    // Each ray's weight in the ring between the largest radius below its
    // distance and the smallest at or beyond it; a circle holds its rings.
    std::vector<double> ascending = radii;
    std::sort(ascending.begin(), ascending.end());
    std::vector<double> ring(ascending.size() + 1, 0);
    for (const auto& [d, w] : distances)
        ring[static_cast<size_t>(std::lower_bound(ascending.begin(), ascending.end(), d) - ascending.begin())] += w;
    std::vector<double> held(ascending.size(), 0);
    for (size_t k = 0; k < ascending.size(); ++k) held[k] = (k > 0 ? held[k - 1] : 0.0) + ring[k];
    for (const double r : radii) {
        const auto k = static_cast<size_t>(std::lower_bound(ascending.begin(), ascending.end(), r) - ascending.begin());
        result.encircledGeometric.push_back(held[k] / sw);
    }

    std::vector<double> frequencies;
    for (int i = 0; i < sampling.mtfPoints; ++i)
        frequencies.push_back(sampling.mtfPoints > 1 ? static_cast<double>(i) / (sampling.mtfPoints - 1) : 0.0);
    result.image = imageFigures(result.pupil, {lambda, na}, sampling.psfGrid, frequencies, radii);
    result.strehl = result.image.strehl;
    result.encircledDiffraction = result.image.encircledEnergy;
    const double cutoff = 2 * na / lambda;
    const bool tangentialX = alongX(field);
    for (size_t i = 0; i < frequencies.size(); ++i) {
        result.mtfFrequency.push_back(frequencies[i] * cutoff);
        result.mtfTangential.push_back(tangentialX ? result.image.mtfAlongX[i] : result.image.mtfAlongY[i]);
        result.mtfSagittal.push_back(tangentialX ? result.image.mtfAlongY[i] : result.image.mtfAlongX[i]);
        result.mtfDiffractionLimit.push_back(tangentialX ? result.image.perfectMtfAlongX[i]
                                                         : result.image.perfectMtfAlongY[i]);
    }
    return result;
}

// The area-exact grid of the sampling's cells, built once on each thread
// for the last size asked (the optimiser asks for the same grid at every
// evaluation) and handed out as a copy, far cheaper than building it.
PupilGrid pupilGridOf(int cellsAcross, int threads) {
    thread_local PupilGrid grid;
    if (grid.cellsAcross != cellsAcross || grid.cells.empty()) grid = areaExactPupilGrid(cellsAcross, threads);
    return grid;
}

}  // namespace

std::vector<FieldPoint> wavefrontFieldPoints(const OpticalDesign& design) {
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY});
    return fields;
}

std::optional<WavefrontAnalysis> analyseWavefront(const OpticalDesign& design, const WavefrontSampling& sampling) {
    if (design.surfaceCount < 2) return std::nullopt;
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& ready = *placed;
    const std::vector<SurfaceFrame3> frames = surfaceFrames(ready);
    const std::vector<FieldPoint> fields = wavefrontFieldPoints(ready);
    std::vector<OutlinePolygon> outlines;
    const std::vector<MirrorOutline> made = mirrorsAsMade(ready, sampling.threads);
    for (size_t i = 1; i < made.size(); ++i) outlines.push_back(outlinePolygon(made[i]));
    const std::vector<LiftedOutline> lifted = liftedOutlines(frames, ready, outlines);
    const PupilGrid grid = pupilGridOf(sampling.pupilCells, sampling.threads);
    WavefrontAnalysis analysis;
    analysis.wavelength = sampling.wavelength;
    analysis.sampling = sampling;
    analysis.fields.resize(fields.size());
    forEachIndex(fields.size(), sampling.threads, [&](size_t i) {
        analysis.fields[i] = analyseField(ready, frames, outlines, lifted, grid, sampling, fields[i]);
    });
    return analysis;
}
