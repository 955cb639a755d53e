#include "screens/runtime_errors.h"

#include "platform/error_numbers.h"
#include "screens/program_state.h"

namespace {

bool isFileCondition(int number) {
    return number == FILE_NOT_FOUND || number == DRIVE_NOT_READY || number == PATH_ACCESS_ERROR ||
           number == PATH_NOT_FOUND;
}

}  // namespace

void trapRuntimeError(ProgramState& state, int number) {
    state.errorCode = static_cast<float>(number);
    // A refused display mode is tolerated only while the probe runs.
    if (number == ILLEGAL_FUNCTION_CALL && state.menuSelection == menu_item::NONE) return;
    if (isFileCondition(number)) return;
    throw FatalRuntimeError{number};
}

std::string fatalErrorReport(const FatalRuntimeError& fatal) {
    return "fatal run-time error " + std::to_string(fatal.number) + "; the design in memory was not saved";
}
