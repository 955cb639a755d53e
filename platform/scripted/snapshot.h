#pragma once
#include <string>

#include "platform/display_json.h"

class PcDisplay;

// Writes DIR/NAME.json and, in a graphics mode, DIR/NAME.png. Returns the
// path of the file that could not be written, or an empty text when both were.
std::string writeSnapshot(const PcDisplay& display, const std::string& directory, const std::string& name);
