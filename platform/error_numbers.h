#pragma once
#include <cstdint>

// The run-time error conditions the platform reports, valued by their
// numbers; a number is shown only in the fatal report. The file and
// directory conditions are tolerated at any time; a refused display mode
// only while start-up probes the modes.
enum class PlatformError : int16_t {
    None = 0,
    IllegalFunctionCall = 5,  // the display refused a mode
    FileNotFound = 53,        // also: nothing matches a listing pattern
    DriveNotReady = 71,
    PathAccessError = 75,
    PathNotFound = 76,
};

// The run-time error number of a condition.
constexpr int errorNumber(PlatformError error) { return static_cast<int>(error); }
