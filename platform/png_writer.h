#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PcDisplay;

// The pixels of the display's graphics screen as a one-bit PNG, white on
// black, one image pixel a screen pixel; nothing when the display has none.
std::optional<std::string> displayPng(const PcDisplay& display);

// Writes displayPng to a file. False when the file cannot be written.
bool writeDisplayPng(const PcDisplay& display, const std::string& path);

// An 8-bit RGB image as a PNG: `rgb` holds width·height·3 bytes, row by row
// from the top. Nothing for an empty image or one whose size does not match.
std::optional<std::string> rgbPng(int width, int height, const std::vector<uint8_t>& rgb);
