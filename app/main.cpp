#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/launcher.h"
#include "app/report_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "report")
        return runReportCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    std::string error;
    const auto options = parseLaunchOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "quandometrix: %s (see --help)\n", error.c_str());
        return EXIT_USAGE;
    }
    return launch(*options);
}
