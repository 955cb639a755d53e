#pragma once
#include <string>

// What a shell command writes on its standard output (its errors go where
// the test's go); empty when it cannot be started.
std::string commandOutput(const std::string& command);

// How a command ended and what it wrote on its standard output and stderr.
struct CommandRun {
    int status;  // the exit status; -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs a shell command in directory, its stdin empty, its stderr kept
// outside the directory, so that the directory holds only what the command
// leaves there.
CommandRun runIn(const std::string& directory, const std::string& command);

// Whether a program of that name is on the PATH.
bool programInstalled(const std::string& program);

// A whole file's bytes; empty when it cannot be read.
std::string fileContents(const std::string& path);
