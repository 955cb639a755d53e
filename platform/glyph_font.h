#pragma once
#include <cstdint>

// The project's own bitmap glyphs for the characters drawn on the graphics
// screens, in cells of 8x8 and 8x14 pixels. Bit 7 of a row is the leftmost
// pixel. In 9-pixel-wide cells the ninth column repeats the eighth for the
// line-drawing characters 192..223 and is blank otherwise.
uint8_t glyphRow(uint8_t ch, int row, int cellHeight);

// Whether pixel (column, row) of a character cell is lit, the ninth column
// of 9-pixel-wide cells included.
bool glyphPixel(uint8_t ch, int column, int row, int cellHeight);
