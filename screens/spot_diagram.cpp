#include <cmath>

#include "analysis/spot_samples.h"
#include "screens/commands.h"
#include "screens/plot_capture.h"
#include "screens/plot_frame.h"
#include "screens/spot_drawing.h"

namespace {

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

// The pixel column of a pass's spot centre.
int16_t spotCentreXOf(const ProgramState& state, SpotPass pass) {
    const int16_t centre = state.profile.plotCentreX;
    switch (pass) {
        case SpotPass::MinusXField: return static_cast<int16_t>(centre - state.plot.currentShiftX);
        case SpotPass::PlusXField: return static_cast<int16_t>(centre + state.plot.currentShiftX);
        case SpotPass::Centre:
        case SpotPass::YField:
        case SpotPass::MirroredFields: break;
    }
    return centre;
}

// A chief ray places its spot and becomes the reference; a pupil sample is drawn.
PlotStep drawSpotSample(ProgramState& state, const SpotSample& sample) {
    if (!sample.chief) return plotSpotSample(state, sample.pass, sample.x, sample.y);
    state.plot.spotCentreX = spotCentreXOf(state, sample.pass);
    state.plot.referenceX = sample.x;
    if (sample.pass == SpotPass::YField) state.plot.referenceY = sample.y;
    return PlotStep::Completed;
}

}  // namespace

MenuReturn plotSpotDiagram(ProgramState& state, PlotVariant variant) {
    setHorizontalScale(state, variant);
    drawPlotFrame(state);
    state.plot.spotCentreX = state.profile.plotCentreX;
    state.plot.spotCentreY = state.profile.plotCentreY;
    const PlotStep step =
        traceSpotSamples(state.design, [&state](const SpotSample& sample) { return drawSpotSample(state, sample); });
    // Escape leaves the partial picture under the graphics bar, uncaptured.
    if (step == PlotStep::PlotAbort) return MenuReturn::Graphics;
    capturePlot(state);
    return MenuReturn::Graphics;
}
