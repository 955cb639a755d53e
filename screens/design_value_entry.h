#pragma once
#include <optional>

struct ProgramState;

// Reads the answer for one design value after its prompt: nothing for an
// empty answer (the value is kept), otherwise the typed number. A number
// whose single-precision display copy would be infinite is refused like a
// line with a wrong character, and asked for again.
std::optional<double> readDesignValue(ProgramState& state);
