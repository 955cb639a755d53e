#pragma once
#include <optional>
#include <string>

class PcDisplay;

// The pixels of the display's graphics screen as a one-bit PNG, white on
// black, one image pixel a screen pixel; nothing when the display has none.
std::optional<std::string> displayPng(const PcDisplay& display);

// Writes displayPng to a file. False when the file cannot be written.
bool writeDisplayPng(const PcDisplay& display, const std::string& path);
