/*
 * Passes the words after the program name to runCommandLine unchanged.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/launcher.h"

int main(int argc, char** argv) {
    return runCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
