#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc_display.h"

// A one-bit picture, one byte a pixel (0 or 1), rows from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    bool lit(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0; }
    void set(int x, int y) { pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1; }
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

// The graphics screen of the display, pixels and text layer as drawn: its
// top `textRows` rows of character cells.
Bitmap displayBitmap(const PcDisplay& display, int textRows = PcDisplay::ROWS);

// The first source pixel under target pixel t of count targets over count
// sources, and the one after the last; the spans of neighbouring targets
// meet or overlap, so together they cover every source pixel.
struct Span {
    int begin;
    int end;
};
Span sourceSpan(int target, int targets, int sources);

// The picture scaled to width x height: a target pixel is lit when any
// source pixel under it is, so no lit pixel is lost when shrinking.
Bitmap scaleKeepingLitPixels(const Bitmap& source, int width, int height);
