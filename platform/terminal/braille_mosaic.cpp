/*
 * Builds a character frame from a graphics screen in layers. The plot pixels, with the text
 * layer's glyphs taken out, are scaled to a grid of dots and become braille or half-block
 * characters. The text layer's characters then overwrite the cells they fall on, and the last
 * terminal row is left to putGraphicsTextRow. Later layers win, so the order of the steps in
 * mosaicFrame matters.
 */
#include "platform/terminal/braille_mosaic.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/glyph_font.h"
#include "platform/pc_display.h"
#include "platform/terminal/text_screen.h"

namespace {

constexpr int MOSAIC_TEXT_ROWS = PcDisplay::ROWS - 1;

// The lines that leave a box-drawing character to the right and downwards,
// which continue it over the further terminal cells of its text cell when the
// terminal is larger than 80x25.
struct Arms {
    char32_t right = 0;
    char32_t down = 0;
};

// The cases are code page 437 numbers grouped by the lines that leave the character: 218 (┌) goes
// right and down, 191 (┐) only down. A zero arm tells mosaicFrame that there is nothing to
// continue that way.
Arms armsOf(uint8_t ch) {
    switch (ch) {
        case 196: case 192: case 193: return {U'─', 0};
        case 205: case 212: case 200: return {U'═', 0};
        case 218: case 194: case 195: case 197: return {U'─', U'│'};
        case 213: return {U'═', U'│'};
        case 201: return {U'═', U'║'};
        case 179: case 191: case 184: case 180: return {0, U'│'};
        case 186: case 187: return {0, U'║'};
        default: return {};
    }
}

}  // namespace

char32_t brailleCell(const bool (&dots)[2][4]) {
    // Braille numbers its dots down the upper three rows first and adds the bottom row last, hence
    // 0x40 and 0x80 out of sequence. Dots [0][0] and [1][3] give 0x01 | 0x80 = 0x81, the character
    // U+2881.
    static constexpr uint8_t BIT[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
    unsigned pattern = 0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 4; ++y)
            if (dots[x][y]) pattern |= BIT[x][y];
    return pattern == 0 ? U' ' : static_cast<char32_t>(0x2800 + pattern);
}

Bitmap plotPixels(const PcDisplay& display) {
    const int cw = display.cellWidth();
    const int ch = display.cellHeight();
    const int height = std::min(display.pixelHeight(), MOSAIC_TEXT_ROWS * ch);
    Bitmap bitmap(display.pixelWidth(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (!display.pixel(x, y)) continue;
            const uint8_t c = display.cell(y / ch + 1, x / cw + 1).ch;
            // A lit pixel on the character's own glyph counts as text, even if the plot also
            // passes there; mosaicFrame draws the character itself instead.
            if (!isBlankCp437(c) && glyphPixel(c, x % cw, y % ch, ch)) continue;
            bitmap.set(x, y);
        }
    }
    return bitmap;
}

CellFrame mosaicFrame(const PcDisplay& display, int columns, int rows, MosaicDots kind) {
    CellFrame frame(columns, rows);
    for (TerminalCell& cell : frame.cells) cell = {U' ', GRAPHICS_TEXT_COLOUR, 0};
    const int mosaicRows = rows - 1;
    const bool braille = kind == MosaicDots::Braille;
    const int across = braille ? 2 : 1;
    const int down = braille ? 4 : 2;
    const Bitmap dots = scaleKeepingLitPixels(plotPixels(display), across * columns, down * mosaicRows);
    static constexpr char32_t HALF_BLOCKS[] = {U' ', U'▀', U'▄', U'█'};
    for (int r = 1; r <= mosaicRows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const int x = across * (c - 1);
            const int y = down * (r - 1);
            if (braille) {
                bool cellDots[2][4];
                for (int dx = 0; dx < 2; ++dx)
                    for (int dy = 0; dy < 4; ++dy) cellDots[dx][dy] = dots.lit(x + dx, y + dy);
                frame.at(r, c).ch = brailleCell(cellDots);
            } else {
                // The upper dot counts 1 and the lower 2, so a lone lower dot picks entry 2, the
                // lower half block.
                frame.at(r, c).ch = HALF_BLOCKS[(dots.lit(x, y) ? 1 : 0) + (dots.lit(x, y + 1) ? 2 : 0)];
            }
        }
    }
    // Characters of the text layer at the first terminal cell their own cell
    // covers, box-drawing lines continued over the others.
    for (int r = 1; r <= MOSAIC_TEXT_ROWS; ++r) {
        // With 48 mosaic rows, text row 2 covers terminal rows 3 to 4. With 12, text rows 1 and 2
        // both land on row 1, where the later non-blank character wins, and max keeps bottom from
        // falling above top.
        const int top = (r - 1) * mosaicRows / MOSAIC_TEXT_ROWS + 1;
        const int bottom = std::max(top, r * mosaicRows / MOSAIC_TEXT_ROWS);
        for (int c = 1; c <= PcDisplay::COLUMNS; ++c) {
            const uint8_t ch = display.cell(r, c).ch;
            if (isBlankCp437(ch)) continue;
            const int left = (c - 1) * columns / PcDisplay::COLUMNS + 1;
            const int right = std::max(left, c * columns / PcDisplay::COLUMNS);
            frame.at(top, left).ch = cp437ToUnicode(ch);
            const Arms arms = armsOf(ch);
            if (arms.right)
                for (int x = left + 1; x <= right; ++x) frame.at(top, x).ch = arms.right;
            if (arms.down)
                for (int y = top + 1; y <= bottom; ++y) frame.at(y, left).ch = arms.down;
        }
    }
    putGraphicsTextRow(display, frame, rows);
    return frame;
}
