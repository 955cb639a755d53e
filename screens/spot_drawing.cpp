/*
 * Paints focal-plane positions by asking the pixel mapping for their pixels and setting each one.
 */
#include "screens/spot_drawing.h"

#include "plot/pixel_mapping.h"
#include "screens/commands.h"

namespace {

void setPixels(PcDisplay& display, const SamplePixels& pixels) {
    for (int i = 0; i < pixels.count; ++i) display.setPixel(pixels.at[i].column, pixels.at[i].row);
}

}  // namespace

void plotMirroredPair(ProgramState& state, double x, double y) {
    setPixels(state.display, mirroredPairPixels(state.profile, state.plot, x, y));
}

PlotStep plotSpotSample(ProgramState& state, SpotPass pass, double x, double y) {
    const std::optional<Key> key = state.platform->pollKey();
    // The poll comes before the drawing, so a plot can be stopped at each sample it passes here.
    if (key && key->code == keys::ESCAPE) return PlotStep::PlotAbort;
    setPixels(state.display, samplePixels(state.profile, state.plot, pass, x, y));
    return PlotStep::Completed;
}
