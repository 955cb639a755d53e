#pragma once
#include <string>

#include "platform/display_json.h"

class PcDisplay;

// Writes DIR/NAME.json and, in a graphics mode, DIR/NAME.png. False on failure.
bool writeSnapshot(const PcDisplay& display, const std::string& directory, const std::string& name);
