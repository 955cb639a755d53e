#pragma once

struct ProgramState;

// Switches to the graphics mode, clears it, draws the box of rows 1 to 23
// around the plot area and writes the abort hint on row 25.
void drawPlotFrame(ProgramState& state);
