#include "analysis/airy_radius.h"

#include <cmath>

#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

// Traces the axial marginal ray at pupil height x and returns its exit x component.
double marginalExitComponent(const OpticalDesign& design, double x) {
    Ray ray = launchRayAt(design, FieldPoint::Centre, x, 0);
    traceRay(design, ray);
    return ray.l;
}

}  // namespace

std::optional<double> airyRadius(const OpticalDesign& design, double wavelength) {
    // 1.22 wavelengths in single precision: 2.684e-05 for the program's 0.000022 inch.
    const double factor = singlePrecisionWaves(1.22, wavelength);
    const OpticalDesign work = withLaunchPlane(design);
    const double l1 = marginalExitComponent(work, work.semiAperture);
    // Parallel light leaving the system has no ring.
    if (l1 == 0) return std::nullopt;
    const double l2 = marginalExitComponent(work, -work.semiAperture);
    const double radius = factor / (l2 + (-l1));
    // Equal exit components (parallel light leaving at an angle) leave no finite radius.
    if (!std::isfinite(radius)) return std::nullopt;
    return radius;
}
