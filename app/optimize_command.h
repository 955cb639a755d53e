#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The optimize command: reads a design file, lets the values named by
// --vary change to bring the --target operands to their values (the RMS
// wavefront over the field points when none is given), prints each variable
// and operand before and after and the merit used, as text or JSON, and
// writes the design it found atomically to --out (DESIGN-opt.qd by default).
// `args` are the words after "optimize". Returns EXIT_OK when it ran,
// EXIT_TRACE_FAILED when the starting design does not trace, EXIT_USAGE for a
// bad command line or a file that cannot be read or is not a design,
// EXIT_OUTPUT_ERROR when the new design cannot be written; all but the first print one line on `err`, and
// none of them writes a file.
int runOptimizeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
