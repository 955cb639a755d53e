#include "analysis/workshop_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/for_each_index.h"
#include "analysis/layout_geometry.h"
#include "analysis/mirror_shadows.h"
#include "analysis/pupil_grid.h"
#include "analysis/residual_table.h"
#include "analysis/spot_analysis.h"
#include "design/design_changes.h"
#include "design/optical_design.h"
#include "trace/batched_trace.h"
#include "trace/ray_batch.h"
#include "trace/surface_kind.h"
#include "trace/trace_loop.h"

namespace {

// The field points whose rays size the mirrors and whose illumination the report gives.
std::vector<FieldPoint> fieldPointsOf(const OpticalDesign& design) {
    if (design.fieldSin == 0) return {FieldPoint::Centre};
    return {FieldPoint::Centre, FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY};
}

const std::vector<FieldPoint> FIELD_DIRECTIONS = {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y,
                                                  FieldPoint::MirroredY};

// The rays of the field point through the pupil points (fractions of the
// semi-aperture), traced as one batch with their intersections. The rays of
// one field point share all of their launch but the pupil position.
void tracePupil(const OpticalDesign& launchReady, FieldPoint field, const PupilSample* pupil, size_t count,
                RayBatch& rays, BatchIntersections& intersections) {
    const double h = launchReady.semiAperture;
    rays.resize(count);
    for (size_t k = 0; k < count; ++k) {
        rays.x[k] = pupil[k].x * h;
        rays.y[k] = pupil[k].y * h;
    }
    const Ray launched = launchRayAt(launchReady, field, 0, 0);
    traceBatch(launchReady, rays, TraceMode::LastSurfaceFrame, &intersections, &launched);
}

// Every point at which the rim rays of the sampling's field points meet
// each surface, in the surface's own frame; entry i - 1 for surface i. The
// field points are traced on the cores, their points gathered in order.
std::vector<std::vector<PupilSample>> footprintPoints(const OpticalDesign& launchReady, const ClearanceSampling& sampling,
                                                      int threads) {
    const auto surfaces = static_cast<size_t>(launchReady.surfaceCount);
    std::vector<PupilSample> pupil;
    for (int k = 0; k < sampling.rimPoints; ++k) {
        const double angle = (2 * std::numbers::pi * k) / sampling.rimPoints;
        pupil.push_back({std::cos(angle), std::sin(angle)});
    }
    // Per field point, per surface, the points of the rays that reach the focal surface.
    std::vector<std::vector<std::vector<PupilSample>>> perField(sampling.fields.size());
    forEachIndex(sampling.fields.size(), threads, [&](size_t f) {
        RayBatch rays;
        BatchIntersections intersections;
        tracePupil(launchReady, sampling.fields[f], pupil.data(), pupil.size(), rays, intersections);
        const size_t size = rays.size();
        std::vector<std::vector<PupilSample>>& points = perField[f];
        points.resize(surfaces);
        for (size_t k = 0; k < size; ++k) {
            if (rays.missed[k]) continue;
            for (size_t i = 0; i < surfaces; ++i)
                points[i].push_back({intersections.x[(i * size) + k], intersections.y[(i * size) + k]});
        }
    });
    std::vector<std::vector<PupilSample>> points(surfaces);
    for (const auto& field : perField)
        for (size_t i = 0; i < surfaces; ++i) points[i].insert(points[i].end(), field[i].begin(), field[i].end());
    return points;
}

// The mirror that holds the points, about the centre of their extents:
// round, or for a tilted flat the ellipse whose x semi-axis is its y
// semi-axis over the tilt's cosine when that is the smaller (a diagonal; a
// tilted flat that is surface 1 holds the round pupil on its own plane).
MirrorSize sizeToHold(const OpticalDesign& design, int i, const std::vector<PupilSample>& points) {
    const Surface& surface = design.surface(i);
    MirrorSize size;
    size.surface = i;
    // No ray reached the mirror: a mirror of no size, still the mirror i.
    size.outline.surface = i;
    if (points.empty()) return size;
    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    for (const PupilSample& p : points) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    const double cx = (xMin + xMax) / 2;
    const double cy = (yMin + yMax) / 2;
    const double c = std::fabs(surface.tiltCos);
    double radius = 0;
    double semiMinor = 0;
    for (const PupilSample& p : points) {
        radius = std::max(radius, std::hypot(p.x - cx, p.y - cy));
        semiMinor = std::max(semiMinor, std::hypot((p.x - cx) * c, p.y - cy));
    }
    size.diameter = 2 * radius;
    size.offset = std::hypot(cx, cy);
    // The ellipse's area over the circle's: b·(b/c) against r².
    size.ellipticalFlat = surfaceKindOf(surface) == SurfaceKind::Plane && surface.tiltDeg != 0 &&
                          (semiMinor * (semiMinor / c)) < (radius * radius);
    if (size.ellipticalFlat) {
        size.minorAxis = 2 * semiMinor;
        size.majorAxis = (2 * semiMinor) / c;
        size.outline = {i, cx, cy, semiMinor / c, semiMinor};
    } else {
        size.minorAxis = size.majorAxis = size.diameter;
        size.outline = {i, cx, cy, radius, radius};
    }
    return size;
}

// The outline of a stock mirror of the diameter (an elliptical flat's minor
// axis) about the footprint's centre.
MirrorOutline stockOutline(const OpticalDesign& design, const MirrorSize& size, double diameter) {
    MirrorOutline outline = size.outline;
    outline.semiAxisY = diameter / 2;
    outline.semiAxisX = size.ellipticalFlat ? (diameter / 2) / std::fabs(design.surface(size.surface).tiltCos) : diameter / 2;
    return outline;
}

// Rays a piece of the illumination's work traces at once.
constexpr size_t SHARE_CHUNK_RAYS = 2048;

// How many of the pupil points [first, first + count) of the field point
// have rays that land on the focal surface having met every mirror inside
// its outline.
long landedCount(const OpticalDesign& launchReady, FieldPoint field, const PupilSample* pupil, size_t count,
                 const std::vector<MirrorOutline>& outlines) {
    // Each thread keeps its batch from piece to piece.
    thread_local RayBatch batch;
    thread_local BatchIntersections batchIntersections;
    RayBatch& rays = batch;
    BatchIntersections& intersections = batchIntersections;
    tracePupil(launchReady, field, pupil, count, rays, intersections);
    const size_t checked = std::min(outlines.size(), static_cast<size_t>(launchReady.surfaceCount));
    long landed = 0;
    for (size_t k = 0; k < count; ++k) {
        if (rays.missed[k] || !std::isfinite(rays.x[k]) || !std::isfinite(rays.y[k])) continue;
        bool inside = true;
        for (size_t i = 0; i < checked && inside; ++i)
            inside = onMirror(outlines[i], intersections.x[(i * count) + k], intersections.y[(i * count) + k]);
        if (inside) ++landed;
    }
    return landed;
}

// The share of the pupil points whose rays land, for each of the field
// points: their rays split into pieces traced on the cores, the whole
// counts summed, so the same for any number of threads.
std::vector<double> landedShares(const OpticalDesign& launchReady, const std::vector<FieldPoint>& fields,
                                 const std::vector<PupilSample>& pupil, const std::vector<MirrorOutline>& outlines,
                                 int threads) {
    const size_t chunks = (pupil.size() + SHARE_CHUNK_RAYS - 1) / SHARE_CHUNK_RAYS;
    std::vector<long> landed(fields.size() * chunks);
    forEachIndex(landed.size(), threads, [&](size_t piece) {
        const size_t first = (piece % chunks) * SHARE_CHUNK_RAYS;
        const size_t count = std::min(SHARE_CHUNK_RAYS, pupil.size() - first);
        landed[piece] = landedCount(launchReady, fields[piece / chunks], pupil.data() + first, count, outlines);
    });
    std::vector<double> shares;
    for (size_t f = 0; f < fields.size(); ++f) {
        long total = 0;
        for (size_t c = 0; c < chunks; ++c) total += landed[(f * chunks) + c];
        shares.push_back(static_cast<double>(total) / static_cast<double>(pupil.size()));
    }
    return shares;
}

// The design at another field semi-angle, ready to launch.
OpticalDesign atFieldAngle(const OpticalDesign& design, double fieldAngleDeg) {
    OpticalDesign copy = design;
    setFieldAngle(copy, fieldAngleDeg);
    return withLaunchPlane(copy);
}

// The least share over the four field directions at the angle.
double leastShare(const OpticalDesign& design, double fieldAngleDeg, const std::vector<PupilSample>& pupil,
                  const std::vector<MirrorOutline>& outlines, int threads) {
    const OpticalDesign work = atFieldAngle(design, fieldAngleDeg);
    if (fieldAngleDeg == 0) return landedShares(work, {FieldPoint::Centre}, pupil, outlines, threads)[0];
    double least = 1;
    for (const double share : landedShares(work, FIELD_DIRECTIONS, pupil, outlines, threads))
        least = std::min(least, share);
    return least;
}

// The largest field semi-angle at which `lit` holds, doubled from the
// design's own until it fails, then halved down `steps` times; nothing when
// it holds at MAX_FIELD_ANGLE.
template <typename Lit>
std::optional<double> largestLitAngle(const OpticalDesign& design, Lit&& lit, int steps) {
    if (!lit(0.0)) return 0;
    double lo = 0;
    double hi = std::max(2 * design.fieldAngleDeg, 0.05);
    while (lit(hi)) {
        lo = hi;
        if (hi >= MAX_FIELD_ANGLE) return std::nullopt;
        hi = std::min(2 * hi, MAX_FIELD_ANGLE);
    }
    for (int step = 0; step < steps; ++step) {
        const double middle = (lo + hi) / 2;
        if (lit(middle))
            lo = middle;
        else
            hi = middle;
    }
    return lo;
}

// The diameter on the focal surface of the field of the semi-angle: twice
// the height of its chief ray across the plane of the tilts.
double fieldDiameterAt(const OpticalDesign& design, double fieldAngleDeg) {
    if (fieldAngleDeg == 0) return 0;
    const OpticalDesign work = atFieldAngle(design, fieldAngleDeg);
    Ray ray = launchRayAt(work, FieldPoint::Y, 0, 0);
    try {
        traceRay(work, ray, TraceMode::LastSurfaceFrame);
    } catch (const TraceFailure&) {
        return NAN;
    }
    return 2 * std::fabs(ray.y);
}

struct FocalLength {
    double length;
    double ratio;
};

// Focus'S and Focus'T of the Trace table, Focus'T taken over the beam's own
// height D·cos(tilt of surface 1), averaged.
std::optional<FocalLength> focalLengthOf(const OpticalDesign& design) {
    const ResidualTable table = computeResidualTable(design);
    if (!reachedStep(table, ResidualStep::FocalLengths)) return std::nullopt;
    const double tangential = table.focalLengthTangential * std::fabs(design.surface(1).tiltCos);
    const double length = std::fabs((table.focalLengthSagittal + tangential) / 2);
    if (!std::isfinite(length)) return std::nullopt;
    return FocalLength{length, length / design.aperture};
}

// Near-axis rays: the marginal rays of the same design at a millionth of its aperture.
constexpr double PARAXIAL_APERTURE_FRACTION = 1e-6;

}  // namespace

ClearanceSampling fieldClearanceSampling(const OpticalDesign& design, int rimPoints) {
    return {fieldPointsOf(design), rimPoints};
}

std::optional<double> incomingBeamClearance(const OpticalDesign& design, const ClearanceSampling& sampling) {
    if (design.surfaceCount < 2) return std::nullopt;
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& launchReady = *placed;
    const LayoutGeometry layout = computeLayoutGeometry(design);
    if (layout.failure) return std::nullopt;
    const std::vector<std::vector<PupilSample>> points = footprintPoints(launchReady, sampling, 0);
    std::vector<MirrorOutline> later;
    for (int i = 2; i <= design.surfaceCount; ++i) later.push_back(sizeToHold(design, i, points[static_cast<size_t>(i - 1)]).outline);
    return beamClearance(design, layout, later, sampling);
}

std::optional<WorkshopFigures> computeWorkshopFigures(const OpticalDesign& design, const std::vector<StockMirror>& stock,
                                                      int threads) {
    if (design.surfaceCount < 2) return std::nullopt;
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& launchReady = *placed;
    WorkshopFigures figures;
    const LayoutGeometry layout = computeLayoutGeometry(design);
    const ClearanceSampling sampling = fieldClearanceSampling(design);
    const std::vector<std::vector<PupilSample>> points = footprintPoints(launchReady, sampling, threads);
    const int lastMirror = design.surfaceCount - 1;
    std::vector<MirrorOutline> made;
    for (int i = 1; i <= lastMirror; ++i) {
        figures.mirrors.push_back(sizeToHold(design, i, points[static_cast<size_t>(i - 1)]));
        made.push_back(figures.mirrors.back().outline);
    }
    for (const StockMirror& mirror : stock)
        if (mirror.surface >= 1 && mirror.surface <= lastMirror) {
            const auto index = static_cast<size_t>(mirror.surface - 1);
            made[index] = stockOutline(design, figures.mirrors[index], mirror.diameter);
        }

    // The mirrors behind surface 1 whose shadows on the field centre's pupil
    // are centred in it stand in its beam; the rest, and the focal surface,
    // must keep clear of it.
    const std::vector<SurfaceFrame3> frames = surfaceFrames(launchReady);
    const SpacePoint incoming = incomingDirection(launchReady, launchRayAt(launchReady, FieldPoint::Centre, 0, 0));
    std::vector<PupilShadow> inBeam;
    std::vector<MirrorOutline> beside;
    for (int i = 2; i <= lastMirror; ++i) {
        const MirrorOutline& outline = made[static_cast<size_t>(i - 1)];
        const std::vector<PupilShadow> shadow = incomingShadows(launchReady, frames, {outlinePolygon(outline)}, incoming);
        if (!shadow.empty() && centredInPupil(shadow[0]))
            inBeam.push_back(shadow[0]);
        else
            beside.push_back(outline);
    }
    if (!inBeam.empty()) {
        static const PupilGrid grid = areaExactPupilGrid(2 * OBSTRUCTION_GRID_STEPS, threads);
        figures.obstruction = Obstruction{shadowWidth(inBeam) * launchReady.semiAperture / design.aperture,
                                          shadowedFraction(inBeam, grid)};
    } else {
        beside.push_back(sizeToHold(design, design.surfaceCount, points.back()).outline);
        figures.clearance = beamClearance(design, layout, beside, sampling);
    }

    // The illumination and the two lit fields' searches are independent:
    // they run side by side, each splitting its own traces further.
    const std::vector<FieldPoint> fields = fieldPointsOf(design);
    std::vector<double> fractions;
    std::optional<double> fullAngle, angle75;
    forEachIndex(3, threads, [&](size_t part) {
        if (part == 0) {
            fractions = landedShares(launchReady, fields, densePupilGrid(), made, threads);
        } else if (part == 1) {
            // A field fully lit when every ray on the pupil's rim lands: the
            // rim's rays bound the beam on every mirror.
            fullAngle = largestLitAngle(
                design, [&](double angle) { return leastShare(design, angle, pupilRim(), made, threads) == 1; }, 40);
        } else {
            angle75 = largestLitAngle(
                design,
                [&](double angle) { return leastShare(design, angle, densePupilGrid(), made, threads) >= 0.75; }, 20);
        }
    });
    for (size_t f = 0; f < fields.size(); ++f) {
        const double fraction = fractions[f];
        std::optional<double> loss;
        // Plus zero, so that a full beam loses 0 magnitudes rather than -0.
        if (fraction > 0) loss = (-2.5 * std::log10(fraction)) + 0.0;
        figures.illumination.push_back({fields[f], fraction, loss});
    }
    if (fullAngle) figures.fullyIlluminatedField = fieldDiameterAt(design, *fullAngle);
    if (angle75) figures.illuminated75Field = fieldDiameterAt(design, *angle75);

    if (const auto marginal = focalLengthOf(design)) {
        figures.focalLengthMarginal = marginal->length;
        figures.focalRatioMarginal = marginal->ratio;
    }
    OpticalDesign nearAxis = design;
    setAperture(nearAxis, design.aperture * PARAXIAL_APERTURE_FRACTION);
    if (const auto paraxial = focalLengthOf(nearAxis)) {
        figures.focalLengthParaxial = paraxial->length;
        figures.focalRatioParaxial = paraxial->length / design.aperture;
    }
    return figures;
}

std::vector<MirrorOutline> mirrorsAsMade(const OpticalDesign& launchReady, int threads) {
    const std::vector<std::vector<PupilSample>> points =
        footprintPoints(launchReady, fieldClearanceSampling(launchReady), threads);
    std::vector<MirrorOutline> outlines;
    for (int i = 1; i < launchReady.surfaceCount; ++i)
        outlines.push_back(sizeToHold(launchReady, i, points[static_cast<size_t>(i - 1)]).outline);
    return outlines;
}
