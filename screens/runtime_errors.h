#pragma once
#include <string>

#include "platform/error_numbers.h"

struct ProgramState;

// A run-time error that the error policy does not tolerate.
struct FatalRuntimeError {
    PlatformError error;
};

// The report shown when the program ends on such an error; it names the error's number.
std::string fatalErrorReport(const FatalRuntimeError& fatal);

// The error policy: a tolerated condition returns, so that the failed
// operation has no effect and the caller goes on; any other throws
// FatalRuntimeError.
void trapRuntimeError(const ProgramState& state, PlatformError error);
