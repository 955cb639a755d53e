#pragma once
#include <string>

struct ProgramState;

// A run-time error that the error policy does not tolerate.
struct FatalRuntimeError {
    int number;
};

// The report shown when the program ends on such an error.
std::string fatalErrorReport(const FatalRuntimeError& fatal);

// The error policy: errorCode takes the number; tolerated numbers return,
// any other throws FatalRuntimeError.
void trapRuntimeError(ProgramState& state, int number);
