#include "analysis/focal_plane_positioning.h"
#include "screens/commands.h"

// Moves the focal plane to the best focus and tilt of the last Trace.
MenuReturn runFocusCommand(ProgramState& state) {
    applyBestFocus(state.design);
    // Under a plot the picture stays and the graphics bar is drawn again.
    return state.activeBar == MenuBar::Graphics ? MenuReturn::Graphics : MenuReturn::Text;
}
