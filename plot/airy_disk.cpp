#include <cmath>

#include "app/shell.h"
#include "plot/pixel_mapping.h"
#include "plot/pupil_samples.h"

namespace {

// 1.22 times a wavelength of 0.000022 length units, held in single precision.
constexpr float AIRY_RADIUS_FACTOR = 2.684e-05f;
// The unit ring of the pupil samples: entries 1 to 13.
constexpr int UNIT_RING_ENTRIES = 13;

// Traces the axial marginal ray at pupil height x and returns its exit x component.
double marginalExitComponent(ProgramState& state, double x) {
    launchAxialRay(state.ray);
    state.ray.x = x;
    state.ray.y = 0;
    traceRay(state.design, state.ray, state.menuSelection);
    return state.ray.l;
}

}  // namespace

MenuReturn plotAiryDisk(ProgramState& state) {
    // The mode already on keeps its picture, so the ring goes over the spot diagram.
    state.display.setMode(state.screenMode);
    setLaunchPlane(state.design);
    state.plot.spotCentreX = state.profile.plotCentreX;
    state.plot.spotCentreY = state.profile.plotCentreY;
    state.plot.referenceX = 0;
    const double l1 = marginalExitComponent(state, state.design.semiAperture);
    // Parallel light leaving the system has no ring.
    if (l1 == 0) return MenuReturn::Graphics;
    const double l2 = marginalExitComponent(state, -state.design.semiAperture);
    // The first dark ring: 1.22 wavelengths times the focal ratio.
    const double airyRadius = static_cast<double>(AIRY_RADIUS_FACTOR) / (l2 + (-l1));
    // Equal exit components (parallel light leaving at an angle) leave no finite radius.
    if (!std::isfinite(airyRadius)) return MenuReturn::Graphics;
    for (int entry = 0; entry < UNIT_RING_ENTRIES; ++entry) {
        const PupilSample& sample = PUPIL_SAMPLES[static_cast<size_t>(entry)];
        const double x = sample.x * airyRadius;
        const double y = sample.y * airyRadius;
        plotMirroredPair(state, x, y);
        if (x != 0) plotMirroredPair(state, -x, y);
    }
    return MenuReturn::Graphics;
}
