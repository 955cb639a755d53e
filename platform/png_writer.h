#pragma once
#include <string>

class PcDisplay;

// Writes the pixels of the display's graphics screen as a one-bit PNG, white
// on black, one image pixel a screen pixel. False when the file cannot be written.
bool writeDisplayPng(const PcDisplay& display, const std::string& path);
