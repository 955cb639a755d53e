#include "screens/plot_capture.h"

#include <optional>

#include "screens/commands.h"

namespace {

// The stored rectangle, corners included: the inside of the frame and the
// inner halves of its border cells.
struct CaptureRectangle {
    int left, top, right, bottom;
};

std::optional<CaptureRectangle> captureRectangleFor(int16_t screenMode) {
    switch (screenMode) {
        case MODE_720X348: return CaptureRectangle{3, 7, 716, 315};
        case MODE_640X200: return CaptureRectangle{3, 4, 636, 180};
        default: return std::nullopt;
    }
}

}  // namespace

void capturePlot(ProgramState& state) {
    const std::optional<CaptureRectangle> area = captureRectangleFor(state.screenMode);
    if (!area) return;
    // Both rectangles fit the store, so the copy always succeeds.
    state.display.copyToPicture(area->left, area->top, area->right, area->bottom, state.plotCapture);
}

MenuReturn recallPlot(ProgramState& state) {
    const std::optional<CaptureRectangle> area = captureRectangleFor(state.screenMode);
    if (!area) return MenuReturn::Graphics;
    state.display.setMode(state.screenMode);
    state.display.clearScreen();
    // The blank start-up picture is taller than the 640x200 screen; its rows
    // below the screen are skipped, leaving the cleared screen.
    state.display.drawPicture(area->left, area->top, state.plotCapture);
    return MenuReturn::Graphics;
}
