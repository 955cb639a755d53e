#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// Exit status of a report whose design failed to trace; the report is printed all the same.
constexpr int EXIT_TRACE_FAILED = 4;

// The report command: reads a design file as Load reads it and prints every
// result of the design, as text or as JSON, and on request writes its spot
// diagram as a PNG. `args` are the words after "report". Returns the exit
// status: 0 when the design traced, EXIT_TRACE_FAILED when it did not, and
// EXIT_USAGE for a bad command line or a file that cannot be read or is not
// a design, which print one line on `err` and nothing on `out`, and for a
// report that cannot be written.
int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
