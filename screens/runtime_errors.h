#pragma once

struct ProgramState;

// A run-time error that the error policy does not tolerate.
struct FatalRuntimeError {
    int number;
};

// The error policy: errorCode takes the number; tolerated numbers return,
// any other throws FatalRuntimeError.
void trapRuntimeError(ProgramState& state, int number);
