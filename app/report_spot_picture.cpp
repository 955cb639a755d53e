#include "app/report_spot_picture.h"

#include <memory>

#include "app/line_input.h"
#include "app/shell.h"
#include "platform/png_writer.h"
#include "platform/scripted/scripted_backend.h"

SpotPictureResult writeSpotDiagramPng(const OpticalDesign& design, DisplayAdapter adapter, const std::string& path) {
    auto state = std::make_unique<ProgramState>(adapter);
    // A session without keys: nothing stops the plot.
    ScriptedBackend noKeys(state->display, {});
    state->platform = &noKeys;
    if (!startDisplay(*state)) return SpotPictureResult::NoGraphicsMode;
    state->design = design;
    state->menuSelection = PLOT_MENU_ITEM;
    try {
        plotSpotDiagram(*state, PlotVariant::Normal);
    } catch (const TraceFailure&) {
        return SpotPictureResult::TraceFailed;
    }
    clearGraphicsBarRow(*state);
    return writeDisplayPng(state->display, path) ? SpotPictureResult::Written : SpotPictureResult::NotWritten;
}
