#pragma once
#include <string>

// What a shell command writes on its standard output (its errors go where
// the test's go); empty when it cannot be started.
std::string commandOutput(const std::string& command);

// Whether a program of that name is on the PATH.
bool programInstalled(const std::string& program);

// A whole file's bytes; empty when it cannot be read.
std::string fileContents(const std::string& path);
