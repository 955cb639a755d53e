#pragma once

struct ProgramState;

// Copies the framed plot area into the picture store, in the 720x348 and
// 640x200 modes only; the 640x350 modes keep the store as it is.
void capturePlot(ProgramState& state);
