#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "design/optical_design.h"

// The report command: reads a design file as Load reads it and prints every
// result of the design, as text or as JSON, and on request writes its spot
// diagram as a PNG and its layout as SVG. `args` are the words after
// "report". Returns the exit status: EXIT_OK when the design traced,
// EXIT_TRACE_FAILED when it did not, EXIT_USAGE for a bad command line or a
// file that cannot be read or is not a design, and EXIT_OUTPUT_ERROR for a
// picture or drawing that cannot be written; these last two print one line
// on `err` and nothing on `out`. The launcher checks that `out` was written.
int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reads the design file at `path` as Load reads a design, into the design of
// a fresh program, named as Load names it; nothing, with the one line that
// says why in `error`, when it cannot be read or is not a design.
std::optional<OpticalDesign> readDesign(const std::string& path, std::string& error);
