#pragma once
#include <string>

#include "platform/terminal/bitmap_scaling.h"

// A PNG image (any colour type) as a one-bit picture: a pixel is lit when its
// grey level is above `threshold` (0..255). An empty bitmap when the bytes are
// no PNG image.
Bitmap bitmapFromPng(const std::string& bytes, int threshold = 127);
