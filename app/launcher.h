#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_display.h"

// Exit status of a bad command line or of an input it cannot use.
constexpr int EXIT_USAGE = 2;

// What the launcher was asked for on its command line.
struct LaunchOptions {
    DisplayAdapter adapter = DisplayAdapter::Ega;
    std::string keysFile;
    std::string shotsDirectory;
    std::string graphics = "auto";
    bool showHelp = false;
    bool showVersion = false;
};

// Parses the options; on a bad option returns nothing and sets error to a one-line message.
std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error);
// Runs a whole session as the options ask and returns the process exit status.
int launch(const LaunchOptions& options);
