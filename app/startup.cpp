#include "app/menu_bar.h"
#include "app/shell.h"

namespace {

constexpr int16_t PROBE_ORDER[] = {10, 9, 3, 2};

// Asks the display for modes 10, 9, 3 and 2 in turn; false when none is accepted.
bool probeDisplayMode(ProgramState& state) {
    for (int16_t mode : PROBE_ORDER) {
        state.screenMode = mode;
        if (state.display.setMode(mode)) return true;
        trapRuntimeError(state, 5);
        state.errorCode = 0;
    }
    return false;
}

}  // namespace

bool startDisplay(ProgramState& state) {
    if (!probeDisplayMode(state)) return false;
    state.plotCapture.fill(0);
    state.plotCapture[0] = 634;
    state.plotCapture[1] = 328;
    state.profile = displayProfileFor(state.screenMode);
    state.plot.currentScaleX = state.profile.plotScaleX;
    state.plot.currentShiftX = 0;
    return true;
}

int runProgram(ProgramState& state) {
    state.menuSelection = 0;
    if (!startDisplay(state)) {
        state.display.setMode(PcDisplay::TEXT_MODE);
        return 1;
    }
    state.menuSelection = 1;
    runHelpCommand(state);
    runMenuLoop(state, MenuReturn::Text);
    return 0;
}
