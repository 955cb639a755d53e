/*
 * Sorts platform errors into those the caller may survive and those that end the program as an
 * exception, and words the final report.
 */
#include "screens/runtime_errors.h"

#include "screens/program_state.h"

void trapRuntimeError(const ProgramState& state, PlatformError error) {
    switch (error) {
        case PlatformError::None:  // nothing failed
        case PlatformError::FileNotFound:
        case PlatformError::DriveNotReady:
        case PlatformError::PathAccessError:
        case PlatformError::PathNotFound: return;
        case PlatformError::IllegalFunctionCall:
            // A refused display mode is tolerated only while the probe runs.
            if (state.menuSelection == menu_item::NONE) return;
            break;
    }
    // Errors without a case above arrive here too, so a new error code is fatal until it is
    // listed.
    throw FatalRuntimeError{error};
}

std::string fatalErrorReport(const FatalRuntimeError& fatal) {
    return "fatal run-time error " + std::to_string(errorNumber(fatal.error)) +
           "; the design in memory was not saved";
}
