#include "app/shell.h"

namespace {

bool isFileCondition(int number) { return number == 53 || number == 71 || number == 75 || number == 76; }

}  // namespace

void trapRuntimeError(ProgramState& state, int number) {
    state.errorCode = static_cast<float>(number);
    // Error 5 is the display refusing a mode: tolerated only while the probe runs.
    if (number == 5 && state.menuSelection == 0) return;
    if (isFileCondition(number)) return;
    throw FatalRuntimeError{number};
}

std::string fatalErrorReport(const FatalRuntimeError& fatal) {
    return "fatal run-time error " + std::to_string(fatal.number) + "; the design in memory was not saved";
}
