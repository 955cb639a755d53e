#pragma once
// The program shell: everything a session needs, and the start-up that runs it.
#include "screens/commands.h"
#include "screens/program_state.h"
#include "screens/runtime_errors.h"

// The start-up of the display: the probe of the graphics modes, the empty
// stored picture and the plot constants of the chosen mode. False when no
// graphics mode is accepted.
bool startDisplay(ProgramState& state);

// Start-up: the probe, the constants, the help screen, then the menu loop.
// Returns the exit status when the program ends through Quit; throws
// FatalRuntimeError or SessionEnded otherwise.
int runProgram(ProgramState& state);
