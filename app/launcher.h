#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/wavelength_options.h"
#include "platform/exit_status.h"
#include "platform/pc_display.h"

// What the launcher was asked for on its command line.
struct LaunchOptions {
    DisplayAdapter adapter = DisplayAdapter::Ega;
    std::string keysFile;
    std::string shotsDirectory;
    std::string graphics = "auto";
    // The design's unit and the wavelength of the Airy ring, LA'toler and the wavefront screen.
    WavelengthOptions wavelength;
    bool showHelp = false;
    bool showVersion = false;
};

// Parses the options; on a bad option returns nothing and sets error to a one-line message.
std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error);

// The one entry of the program: runs what the arguments ask for (a session,
// or a subcommand such as "report" named by the first word) with its output
// on `out` and its messages on `err`, and returns the exit status. Whatever a
// command lets escape ends here with EXIT_FATAL and one line on `err`; output
// that did not arrive turns a status of EXIT_OK into EXIT_OUTPUT_ERROR.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
