#include "plot/airy_radius.h"

#include <cmath>

#include "analysis/pupil_samples.h"
#include "design/optical_design.h"
#include "trace/ray_trace.h"

namespace {

// 1.22 times a wavelength of 0.000022 length units, held in single precision.
constexpr float AIRY_RADIUS_FACTOR = 2.684e-05f;
// The unit ring of the pupil samples: entries 1 to 13.
constexpr int UNIT_RING_ENTRIES = 13;

// Traces the axial marginal ray at pupil height x and returns its exit x component.
double marginalExitComponent(const OpticalDesign& design, double x) {
    Ray ray = launchRayAt(design, FieldPoint::Centre, x, 0);
    traceRay(design, ray);
    return ray.l;
}

}  // namespace

std::optional<double> airyRadius(const OpticalDesign& design) {
    const OpticalDesign work = withLaunchPlane(design);
    const double l1 = marginalExitComponent(work, work.semiAperture);
    // Parallel light leaving the system has no ring.
    if (l1 == 0) return std::nullopt;
    const double l2 = marginalExitComponent(work, -work.semiAperture);
    const double radius = static_cast<double>(AIRY_RADIUS_FACTOR) / (l2 + (-l1));
    // Equal exit components (parallel light leaving at an angle) leave no finite radius.
    if (!std::isfinite(radius)) return std::nullopt;
    return radius;
}

std::vector<RingPosition> airyRingPositions(double radius) {
    std::vector<RingPosition> positions;
    for (int entry = 0; entry < UNIT_RING_ENTRIES; ++entry) {
        const PupilSample& sample = PUPIL_SAMPLES[static_cast<size_t>(entry)];
        const double x = sample.x * radius;
        const double y = sample.y * radius;
        positions.push_back({x, y});
        if (x != 0) positions.push_back({-x, y});
    }
    return positions;
}
