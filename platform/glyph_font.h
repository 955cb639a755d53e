#pragma once
#include <cstddef>
#include <cstdint>

// The project's own bitmap glyphs for the characters drawn on the graphics
// screens, in cells of 8x8 and 8x14 pixels. Bit 7 of a row is the leftmost
// pixel. In 9-pixel-wide cells the ninth column repeats the eighth for the
// line-drawing characters 192..223 and is blank otherwise.
uint8_t glyphRow(uint8_t ch, int row, int cellHeight);

// Whether pixel `column` of a row of character ch is lit, given the row's
// bits from glyphRow: a painter reads each row once and then its pixels
// without a call apiece, the ninth column of 9-pixel-wide cells included.
inline bool glyphRowPixel(uint8_t bits, uint8_t ch, int column) {
    if (column < 8) return ((bits >> (7 - column)) & 1) != 0;
    // Line-drawing characters continue into the ninth column so that boxes join.
    return ch >= 192 && ch <= 223 && (bits & 1) != 0;
}

// Writes the first `rows` rows of character ch's cell, `width` pixels each,
// 1 lit and 0 dark, row r from pixels + r·stride on: the glyph is looked up
// once and each row's first eight pixels go in one copy, then the ninth
// column if any.
void glyphCellInto(uint8_t ch, int cellHeight, int width, int rows, uint8_t* pixels, size_t stride);

// Whether pixel (column, row) of a character cell is lit, the ninth column
// of 9-pixel-wide cells included.
inline bool glyphPixel(uint8_t ch, int column, int row, int cellHeight) {
    return glyphRowPixel(glyphRow(ch, row, cellHeight), ch, column);
}
