#include <cmath>

#include "analysis/spot_samples.h"
#include "screens/commands.h"
#include "screens/plot_capture.h"
#include "screens/plot_frame.h"
#include "screens/spot_drawing.h"

namespace {

// Sets the horizontal scale and spot distance of the variant; the reduced
// one is REDUCED_PLOT_WIDTH of the normal, the scale computed in single
// precision and the distance rounded to the nearest pixel.
void setHorizontalScale(ProgramState& state, PlotVariant variant) {
    const DisplayProfile& profile = state.profile;
    if (variant == PlotVariant::Normal) {
        state.plot.currentScaleX = profile.plotScaleX;
        state.plot.currentShiftX = profile.plotShiftX;
        return;
    }
    const PlotRatio ratio = REDUCED_PLOT_WIDTH;
    state.plot.currentScaleX =
        profile.plotScaleX * static_cast<float>(ratio.numerator) / static_cast<float>(ratio.denominator);
    state.plot.currentShiftX = static_cast<int16_t>(std::nearbyint(
        profile.plotShiftX * static_cast<double>(ratio.numerator) / static_cast<double>(ratio.denominator)));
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
