#pragma once
#include <string>

#include "platform/terminal/bitmap_scaling.h"

// The picture's rows [firstRow, endRow), widened to whole sixel bands of six
// rows, as a two-colour sixel image (black, white) for sixel display mode
// (ESC [ ? 80 h), which puts the image at the top left of the screen without
// scrolling or moving the cursor. The bands above are skipped and the image
// background is transparent, so everything outside the sent rows stays as it
// is; inside them every pixel is painted, black or white.
std::string encodeSixel(const Bitmap& picture, int firstRow, int endRow);
