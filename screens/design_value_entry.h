#pragma once

struct ProgramState;

// Reads the answer for one design value after its prompt: the current value
// for an empty answer, otherwise the typed number. A number whose
// single-precision display copy would be infinite is refused like a line
// with a wrong character, and asked for again.
double readDesignValue(ProgramState& state, double current);
