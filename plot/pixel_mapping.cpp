#include "plot/pixel_mapping.h"

#include <cmath>
#include <cstdint>

#include "app/shell.h"

namespace {

// floor of a scaled focal-plane offset as a pixel count. Offsets beyond any
// screen (far past 16 bits) and NaN become a count far outside it, so their
// pixels are skipped like any other off-screen point.
int64_t pixelOffset(double scaled) {
    constexpr double FAR_OUTSIDE = 2147483648.0;
    const double whole = std::floor(scaled);
    if (!(std::fabs(whole) < FAR_OUTSIDE)) return static_cast<int64_t>(whole < 0 ? -FAR_OUTSIDE : FAR_OUTSIDE);
    return static_cast<int64_t>(whole);
}

// Traces the current ray, then reads one key without waiting: Escape stops
// the plot, any other key is dropped.
PlotStep traceAndPoll(ProgramState& state) {
    traceRay(state.design, state.ray, state.menuSelection);
    const std::optional<Key> key = state.platform->pollKey();
    if (key && key->code == keys::ESCAPE) return PlotStep::PlotAbort;
    return PlotStep::Completed;
}

}  // namespace

void plotMirroredPair(ProgramState& state, double x, double y) {
    const PlotState& plot = state.plot;
    const int64_t column = plot.spotCentreX + pixelOffset((plot.referenceX - x) * static_cast<double>(plot.currentScaleX));
    const int64_t d = pixelOffset(y * static_cast<double>(state.profile.plotScaleY));
    state.display.setPixel(column, plot.spotCentreY + d);
    state.display.setPixel(column, plot.spotCentreY - d);
}

PlotStep traceAndPlotSample(ProgramState& state) {
    if (traceAndPoll(state) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    plotMirroredPair(state, state.ray.x, state.ray.y);
    return PlotStep::Completed;
}

PlotStep traceAndPlotSymmetric(ProgramState& state) {
    if (traceAndPoll(state) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    const PlotState& plot = state.plot;
    const DisplayProfile& profile = state.profile;
    const double scaleX = static_cast<double>(plot.currentScaleX);
    const double scaleY = static_cast<double>(profile.plotScaleY);
    const double x = state.ray.x;
    const double y = state.ray.y;
    const int64_t dx = pixelOffset((plot.referenceX - x) * scaleX);
    const int64_t dy = pixelOffset(y * scaleY);
    // The upper and lower spots are the traced spot turned by a quarter turn.
    const int64_t ex = pixelOffset(y * scaleX);
    const int64_t ey = pixelOffset((plot.referenceX - x) * scaleY);
    PcDisplay& display = state.display;
    const int64_t leftColumn = profile.plotCentreX + dx - plot.currentShiftX;
    const int64_t rightColumn = profile.plotCentreX + plot.currentShiftX - dx;
    const int64_t upperRow = profile.plotCentreY + ey - profile.plotShiftY;
    const int64_t lowerRow = profile.plotCentreY + profile.plotShiftY - ey;
    display.setPixel(leftColumn, plot.spotCentreY + dy);
    display.setPixel(leftColumn, plot.spotCentreY - dy);
    display.setPixel(rightColumn, plot.spotCentreY + dy);
    display.setPixel(rightColumn, plot.spotCentreY - dy);
    display.setPixel(plot.spotCentreX - ex, upperRow);
    display.setPixel(plot.spotCentreX + ex, upperRow);
    display.setPixel(plot.spotCentreX - ex, lowerRow);
    display.setPixel(plot.spotCentreX + ex, lowerRow);
    return PlotStep::Completed;
}

PlotStep traceAndPlotFieldY(ProgramState& state) {
    if (traceAndPoll(state) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    const PlotState& plot = state.plot;
    const int64_t column =
        plot.spotCentreX + pixelOffset((plot.referenceX - state.ray.x) * static_cast<double>(plot.currentScaleX));
    const int64_t v = state.profile.plotShiftY +
                      pixelOffset((state.ray.y - plot.referenceY) * static_cast<double>(state.profile.plotScaleY));
    state.display.setPixel(column, plot.spotCentreY + v);
    state.display.setPixel(column, plot.spotCentreY - v);
    return PlotStep::Completed;
}
