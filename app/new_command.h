#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The new command: writes a starting design of a kind (newtonian,
// cassegrain, ritchey-chretien, dall-kirkham, gregorian, herschelian,
// schiefspiegler) from the maker's requirements into a design file that Load
// reads, and prints the figures of the design made. `args` are the words
// after "new". Returns EXIT_OK, EXIT_USAGE for a bad command line, a
// requirement no telescope of the kind meets or a file that exists without
// --force (one line on `err`, no file written), or EXIT_OUTPUT_ERROR when the
// file cannot be written.
int runNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
