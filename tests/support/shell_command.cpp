/*
 * Runs commands through the shell and reads whole files for the tests; a failure comes back as an
 * empty string or false, so callers cannot tell a command that never started from a silent one.
 */
#include "tests/support/shell_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool programInstalled(const std::string& program) {
    // Zero means the shell found the name.
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
