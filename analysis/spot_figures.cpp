/*
 * Traces a mirrored pupil grid through a design and collects where the rays land on the focal
 * surface, measured from the field point's chief ray. Both entry points first make a copy of the
 * design with its launch plane set, then trace one figure per field point and focus offset on that
 * copy, so the caller's design stays unchanged. A design whose launch plane can't be placed gives
 * no result, while a single ray that fails is only counted in its figure.
 */
#include "analysis/spot_figures.h"

#include <cmath>

#include "design/design_changes.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

std::vector<PupilSample> hexapolarPupil() {
    std::vector<PupilSample> pupil;
    for (const PupilSample& s : PUPIL_SAMPLES) {
        // Points on an axis are mirrored onto themselves only once.
        for (const double sx : {1.0, -1.0}) {
            // A sample off both axes gives four points, one on a single axis two, and one at the
            // centre one.
            if (sx < 0 && s.x == 0) continue;
            for (const double sy : {1.0, -1.0}) {
                if (sy < 0 && s.y == 0) continue;
                pupil.push_back({sx * s.x, sy * s.y});
            }
        }
    }
    return pupil;
}

std::vector<FieldPoint> reportFieldPoints(const OpticalDesign& design) {
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY});
    return fields;
}

namespace {

// The design with its focal surface moved along the axis after the last
// mirror, away from it for a positive offset, and its launch plane set.
std::optional<OpticalDesign> refocused(const OpticalDesign& design, double focusOffset) {
    OpticalDesign moved = design;
    if (focusOffset != 0 && design.surfaceCount >= 2) {
        const int last = design.surfaceCount - 1;
        const double separation = design.surface(last).signedSeparation;
        setSignedSeparation(moved, last, separation + std::copysign(focusOffset, separation));
    }
    // The launch plane is set after the move, on the copy that is then traced; a failure here
    // becomes an empty result instead of reaching the caller.
    try {
        return withLaunchPlane(moved);
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
}

// Takes px and py in design units, not as fractions of the pupil radius, and lets TraceFailure
// through to the caller.
Ray tracedToFocus(const OpticalDesign& launchReady, FieldPoint field, double px, double py) {
    Ray ray = launchRayAt(launchReady, field, px, py);
    traceRay(launchReady, ray, TraceMode::LastSurfaceFrame);
    return ray;
}

SpotFigure traceFigure(const OpticalDesign& launchReady, FieldPoint field, double focusOffset,
                       const std::vector<PupilSample>& pupil) {
    SpotFigure figure;
    figure.field = field;
    figure.focusOffset = focusOffset;
    Ray chief;
    // Every point is stored relative to the chief ray, so without it the figure returns early with
    // no points and lost still 0.
    try {
        chief = tracedToFocus(launchReady, field, 0, 0);
    } catch (const TraceFailure& failure) {
        figure.chiefFailure = failure.kind;
        return figure;
    }
    const double semiAperture = launchReady.semiAperture;
    for (const PupilSample& sample : pupil) {
        try {
            const Ray ray = tracedToFocus(launchReady, field, sample.x * semiAperture, sample.y * semiAperture);
            if (std::isfinite(ray.x) && std::isfinite(ray.y)) {
                figure.points.push_back({ray.x - chief.x, ray.y - chief.y});
                continue;
            }
        } catch (const TraceFailure&) {
        }
        // Reached by a thrown failure and by a non-finite landing alike, so points and lost
        // together add up to the pupil's size.
        ++figure.lost;
    }
    return figure;
}

}  // namespace

std::optional<SpotFigure> spotFigure(const OpticalDesign& design, FieldPoint field, double focusOffset) {
    const std::optional<OpticalDesign> launchReady = refocused(design, focusOffset);
    if (!launchReady) return std::nullopt;
    return traceFigure(*launchReady, field, focusOffset, hexapolarPupil());
}

std::optional<ThroughFocusSpots> throughFocusSpots(const OpticalDesign& design, double step) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0) || !std::isfinite(step)) return std::nullopt;
    ThroughFocusSpots spots;
    spots.step = step;
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    if (design.fieldSin != 0) fields.push_back(FieldPoint::PlusX);
    // A step of 0.5 gives the offsets -1, -0.5, 0, 0.5 and 1.
    for (int k = -THROUGH_FOCUS_STEPS; k <= THROUGH_FOCUS_STEPS; ++k) spots.offsets.push_back(k * step);
    const std::vector<PupilSample> pupil = hexapolarPupil();
    for (const FieldPoint field : fields) {
        std::vector<SpotFigure> row;
        for (const double offset : spots.offsets) {
            const std::optional<OpticalDesign> launchReady = refocused(design, offset);
            // One offset that can't be placed drops the whole set, so a returned row has a figure
            // for each offset.
            if (!launchReady) return std::nullopt;
            row.push_back(traceFigure(*launchReady, field, offset, pupil));
        }
        spots.rows.push_back(std::move(row));
    }
    return spots;
}
