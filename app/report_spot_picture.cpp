#include "app/report_spot_picture.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "app/shell.h"
#include "platform/png_writer.h"
#include "platform/scripted/scripted_backend.h"
#include "screens/line_input.h"

SpotPicture spotDiagramPng(const OpticalDesign& design, DisplayAdapter adapter) {
    auto state = std::make_unique<ProgramState>(adapter);
    // A session without keys: nothing stops the plot.
    ScriptedBackend noKeys(state->display, {});
    state->platform = &noKeys;
    if (!startDisplay(*state)) return {SpotPictureResult::NoGraphicsMode, {}};
    state->design = design;
    state->menuSelection = menu_item::PLOT;
    try {
        plotSpotDiagram(*state, PlotVariant::Normal);
    } catch (const TraceFailure&) {
        return {SpotPictureResult::TraceFailed, {}};
    }
    clearGraphicsBarRow(*state);
    // A graphics screen always has pixels, so only memory can fail the encoding.
    std::optional<std::string> png = displayPng(state->display);
    if (!png) throw std::bad_alloc();
    return {SpotPictureResult::Drawn, std::move(*png)};
}
