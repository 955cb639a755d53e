#include <cmath>

#include "app/shell.h"
#include "plot/pixel_mapping.h"
#include "plot/plot_capture.h"
#include "plot/plot_frame.h"
#include "plot/pupil_samples.h"

namespace {

using LaunchRay = void (*)(ProgramState&);
using TraceAndPlot = PlotStep (*)(ProgramState&);

void launchAxial(ProgramState& state) { launchAxialRay(state.ray); }
void launchLeftField(ProgramState& state) { launchFieldRayX(state.design, state.ray, -1); }
void launchRightField(ProgramState& state) { launchFieldRayX(state.design, state.ray, +1); }
void launchYField(ProgramState& state) { launchFieldRayY(state.design, state.ray); }

// Sets the horizontal scale and spot distance of the variant; the reduced
// one is 7/9 of the normal, the scale rounded to single precision.
void setHorizontalScale(ProgramState& state, PlotVariant variant) {
    const DisplayProfile& profile = state.profile;
    if (variant == PlotVariant::Normal) {
        state.plot.currentScaleX = profile.plotScaleX;
        state.plot.currentShiftX = profile.plotShiftX;
        return;
    }
    state.plot.currentScaleX = profile.plotScaleX * 7.0f / 9.0f;
    state.plot.currentShiftX = static_cast<int16_t>(std::nearbyint(profile.plotShiftX * 7.0 / 9.0));
}

// Traces the pass's chief ray from the pupil centre; its landing x is the spot's reference.
void traceChiefRay(ProgramState& state, LaunchRay launch) {
    launch(state);
    traceRay(state.design, state.ray, state.menuSelection);
    state.plot.referenceX = state.ray.x;
}

PlotStep traceSample(ProgramState& state, LaunchRay launch, TraceAndPlot plot, double px, double py) {
    launch(state);
    state.ray.x = px;
    state.ray.y = py;
    return plot(state);
}

// A spot from the pupil half with y >= 0, each point drawn with its mirror image in y.
PlotStep runHalfPupilPass(ProgramState& state, int16_t spotCentreX, LaunchRay launch, TraceAndPlot plot) {
    state.plot.spotCentreX = spotCentreX;
    traceChiefRay(state, launch);
    const double semiAperture = state.design.semiAperture;
    for (const PupilSample& sample : PUPIL_SAMPLES) {
        const double px = sample.x * semiAperture;
        const double py = sample.y * semiAperture;
        if (traceSample(state, launch, plot, px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        if (px != 0 && traceSample(state, launch, plot, -px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    }
    return PlotStep::Completed;
}

// The y field breaks the symmetry about the x-z plane: all four sign
// combinations of each pupil point are traced.
PlotStep runYFieldPass(ProgramState& state) {
    state.plot.spotCentreX = state.profile.plotCentreX;
    traceChiefRay(state, launchYField);
    state.plot.referenceY = state.ray.y;
    const double semiAperture = state.design.semiAperture;
    for (const PupilSample& sample : PUPIL_SAMPLES) {
        const double px = sample.x * semiAperture;
        const double py = sample.y * semiAperture;
        if (traceSample(state, launchYField, traceAndPlotFieldY, px, py) == PlotStep::PlotAbort)
            return PlotStep::PlotAbort;
        if (py != 0 && traceSample(state, launchYField, traceAndPlotFieldY, px, -py) == PlotStep::PlotAbort)
            return PlotStep::PlotAbort;
        if (px == 0) continue;
        if (traceSample(state, launchYField, traceAndPlotFieldY, -px, py) == PlotStep::PlotAbort)
            return PlotStep::PlotAbort;
        if (py != 0 && traceSample(state, launchYField, traceAndPlotFieldY, -px, -py) == PlotStep::PlotAbort)
            return PlotStep::PlotAbort;
    }
    return PlotStep::Completed;
}

bool anySurfaceTilted(const OpticalDesign& design) {
    for (int i = 1; i <= design.surfaceCount; ++i)
        if (design.surfaces[static_cast<size_t>(i)].tiltDeg != 0) return true;
    return false;
}

// The passes of the field centre and, with a field angle, of the field edges.
PlotStep drawSpots(ProgramState& state) {
    const DisplayProfile& profile = state.profile;
    if (runHalfPupilPass(state, profile.plotCentreX, launchAxial, traceAndPlotSample) == PlotStep::PlotAbort)
        return PlotStep::PlotAbort;
    if (state.design.fieldSin == 0) return PlotStep::Completed;
    if (!anySurfaceTilted(state.design)) {
        // An untilted system is symmetric about its axis: one x-field pass draws all four field spots.
        return runHalfPupilPass(state, profile.plotCentreX, launchLeftField, traceAndPlotSymmetric);
    }
    const int16_t shift = state.plot.currentShiftX;
    if (runHalfPupilPass(state, static_cast<int16_t>(profile.plotCentreX - shift), launchLeftField,
                         traceAndPlotSample) == PlotStep::PlotAbort)
        return PlotStep::PlotAbort;
    if (runHalfPupilPass(state, static_cast<int16_t>(profile.plotCentreX + shift), launchRightField,
                         traceAndPlotSample) == PlotStep::PlotAbort)
        return PlotStep::PlotAbort;
    return runYFieldPass(state);
}

}  // namespace

MenuReturn plotSpotDiagram(ProgramState& state, PlotVariant variant) {
    setHorizontalScale(state, variant);
    drawPlotFrame(state);
    setLaunchPlane(state.design);
    state.plot.spotCentreX = state.profile.plotCentreX;
    state.plot.spotCentreY = state.profile.plotCentreY;
    // Escape leaves the partial picture under the graphics bar, uncaptured.
    if (drawSpots(state) == PlotStep::PlotAbort) return MenuReturn::Graphics;
    capturePlot(state);
    return MenuReturn::Graphics;
}
