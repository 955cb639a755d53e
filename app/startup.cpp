/*
 * Finds a graphics mode, prepares the plot state for it and runs the session. startDisplay must
 * succeed before anything is plotted, because the profile and the scale come from the mode it
 * settles on.
 */
#include "app/menu_bar.h"
#include "app/shell.h"
#include "platform/error_numbers.h"
#include "platform/exit_status.h"
#include "platform/stray_temporaries.h"

namespace {

// The order is the preference: the first accepted mode wins.
constexpr int16_t PROBE_ORDER[] = {MODE_640X350_MONO, MODE_640X350_COLOUR, MODE_720X348, MODE_640X200};

// Asks the display for modes 10, 9, 3 and 2 in turn; false when none is accepted.
bool probeDisplayMode(ProgramState& state) {
    for (int16_t mode : PROBE_ORDER) {
        // Stored before the attempt, so after a success it already names the mode from which
        // startDisplay takes the profile.
        state.screenMode = mode;
        if (state.display.setMode(mode)) return true;
        trapRuntimeError(state, PlatformError::IllegalFunctionCall);
    }
    return false;
}

}  // namespace

bool startDisplay(ProgramState& state) {
    if (!probeDisplayMode(state)) return false;
    state.plotCapture = blankPlotCapture();
    state.profile = displayProfileFor(state.screenMode);
    state.plot.currentScaleX = state.profile.plotScaleX;
    state.plot.currentShiftX = 0;
    return true;
}

int runProgram(ProgramState& state) {
    state.menuSelection = menu_item::NONE;
    if (!startDisplay(state)) {
        state.display.setMode(PcDisplay::TEXT_MODE);
        return EXIT_NO_GRAPHICS_MODE;
    }
    removeStrayTemporaries(".");  // the design folder at start (an empty prefix)
    state.menuSelection = menu_item::LOAD;
    runHelpCommand(state);
    runMenuLoop(state, MenuReturn::Text);
    return EXIT_OK;
}
