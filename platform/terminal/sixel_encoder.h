#pragma once
#include <string>

#include "platform/terminal/bitmap_scaling.h"

// The picture as a two-colour sixel image (black, white) for sixel display
// mode (ESC [ ? 80 h), which puts the image at the top left of the screen
// without scrolling or moving the cursor. Every pixel is painted, black or
// white.
std::string encodeSixel(const Bitmap& picture);
