#include <cstdio>
#include <string>
#include <vector>

#include "app/launcher.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "quandometrix: %s (see --help)\n", error.c_str());
        return 2;
    }
    return launch(*options);
}
