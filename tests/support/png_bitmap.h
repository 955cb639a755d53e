#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/bitmap_scaling.h"

// A PNG image (any colour type) as a one-bit picture: a pixel is lit when its
// grey level is above `threshold` (0..255). An empty bitmap when the bytes are
// no PNG image.
Bitmap bitmapFromPng(const std::string& bytes, int threshold = 127);

// A PNG image's pixels as 8-bit RGB, row by row from the top; width and
// height 0 when the bytes are no PNG image.
struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3]; }
};
RgbPixels rgbFromPng(const std::string& bytes);
