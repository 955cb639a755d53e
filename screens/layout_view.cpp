#include "analysis/layout_geometry.h"
#include "plot/layout_drawing.h"
#include "screens/commands.h"
#include "screens/plot_frame.h"

namespace {

// The inside of the plot frame (columns 2 to 79, rows 2 to 22), a few pixels
// clear of its lines.
PixelBox insideOfFrame(const PcDisplay& display) {
    constexpr int CLEARANCE = 3;
    const int w = display.cellWidth();
    const int h = display.cellHeight();
    return {w + CLEARANCE, h + CLEARANCE, 79 * w - 1 - CLEARANCE, 22 * h - 1 - CLEARANCE};
}

}  // namespace

MenuReturn runLayoutCommand(ProgramState& state) {
    const LayoutGeometry layout = computeLayoutGeometry(state.design);
    drawPlotFrame(state);
    const auto sections = layoutSections(state.design, layout);
    PcDisplay& display = state.display;
    drawLayoutPixels(sections, layout, pixelAspect(state.profile), insideOfFrame(display),
                     [&display](PixelPosition p) { display.setPixel(p.column, p.row); });
    // As a plot does: what was reached stays drawn until the failure report replaces it.
    if (layout.failure) throw TraceFailure{*layout.failure};
    return MenuReturn::Graphics;
}
