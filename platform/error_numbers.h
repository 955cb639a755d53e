#pragma once

// The run-time error numbers the platform reports. The file and directory
// conditions are tolerated at any time; a refused display mode only while
// start-up probes the modes.
constexpr int ILLEGAL_FUNCTION_CALL = 5;  // the display refused a mode
constexpr int FILE_NOT_FOUND = 53;        // also: nothing matches a listing pattern
constexpr int DRIVE_NOT_READY = 71;
constexpr int PATH_ACCESS_ERROR = 75;
constexpr int PATH_NOT_FOUND = 76;
