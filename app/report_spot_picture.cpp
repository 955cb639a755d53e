#include "app/report_spot_picture.h"

#include <memory>

#include "app/shell.h"
#include "platform/png_writer.h"
#include "platform/scripted/scripted_backend.h"
#include "screens/line_input.h"

SpotPictureResult writeSpotDiagramPng(const OpticalDesign& design, DisplayAdapter adapter, const std::string& path) {
    auto state = std::make_unique<ProgramState>(adapter);
    // A session without keys: nothing stops the plot.
    ScriptedBackend noKeys(state->display, {});
    state->platform = &noKeys;
    if (!startDisplay(*state)) return SpotPictureResult::NoGraphicsMode;
    state->design = design;
    state->menuSelection = menu_item::PLOT;
    try {
        plotSpotDiagram(*state, PlotVariant::Normal);
    } catch (const TraceFailure&) {
        return SpotPictureResult::TraceFailed;
    }
    clearGraphicsBarRow(*state);
    return writeDisplayPng(state->display, path) ? SpotPictureResult::Written : SpotPictureResult::NotWritten;
}
