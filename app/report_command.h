#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The report command: reads a design file as Load reads it and prints every
// result of the design, as text or as JSON, and on request writes its spot
// diagram as a PNG and its layout as SVG. `args` are the words after
// "report". Every file is written whole or none of them, and only once the
// report has reached `out`. Returns the exit status: EXIT_OK when the design
// traced, EXIT_TRACE_FAILED when it did not, EXIT_USAGE for a bad command
// line, a file that cannot be read or is not a design, or an output that
// reaches the design file or another output's file, and
// EXIT_REPORT_NOT_WRITTEN for a picture or drawing that cannot be written;
// these last two print one line on `err`, nothing on `out` and change no
// file. The launcher checks that `out` was written.
int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
