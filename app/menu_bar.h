#pragma once
#include "app/shell.h"

// Runs the menu bars from the given entry until Quit is confirmed.
void runMenuLoop(ProgramState& state, MenuReturn entry);
