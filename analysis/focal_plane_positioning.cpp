#include "app/shell.h"

// Moves the focal plane to the best focus and tilt of the last Trace.
MenuReturn runFocusCommand(ProgramState& state) {
    OpticalDesign& design = state.design;
    const int focalPlane = design.surfaceCount;
    Surface& lastSpace = design.surfaces[static_cast<size_t>(focalPlane - 1)];
    lastSpace.signedSeparation = design.bestFocus;
    lastSpace.separation = (-design.mediumSign[static_cast<size_t>(focalPlane - 1)]) * design.bestFocus;
    lastSpace.separationDisplay = static_cast<float>(lastSpace.separation);
    design.surfaces[static_cast<size_t>(focalPlane)].tiltDeg = design.bestTilt;
    deriveTilt(design, focalPlane);
    // Under a plot the picture stays and the graphics bar is drawn again.
    return state.activeBar == MenuBar::Graphics ? MenuReturn::Graphics : MenuReturn::Text;
}
