#include "platform/terminal/braille_mosaic.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/glyph_font.h"
#include "platform/pc_display.h"

namespace {

constexpr int MOSAIC_TEXT_ROWS = PcDisplay::ROWS - 1;
constexpr uint8_t MOSAIC_COLOUR = 15;

bool blankCharacter(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

// Whether pixel (x, y) of a character cell is part of the glyph drawn there,
// with the ninth column of 9-pixel cells repeating the eighth for 192..223.
bool glyphPixel(uint8_t ch, int x, int y, int cellHeight) {
    const uint8_t bits = glyphRow(ch, y, cellHeight);
    if (x < 8) return (bits >> (7 - x)) & 1;
    return ch >= 192 && ch <= 223 && (bits & 1);
}

}  // namespace

char32_t brailleCell(const bool (&dots)[2][4]) {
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
            if (!blankCharacter(c) && glyphPixel(c, x % cw, y % ch, ch)) continue;
            bitmap.set(x, y);
        }
    }
    return bitmap;
}

CellFrame mosaicFrame(const PcDisplay& display, int columns, int rows) {
    CellFrame frame(columns, rows);
    for (TerminalCell& cell : frame.cells) cell = {U' ', MOSAIC_COLOUR, 0};
    const int mosaicRows = rows - 1;
    const Bitmap dots = scaleKeepingLitPixels(plotPixels(display), 2 * columns, 4 * mosaicRows);
    for (int r = 1; r <= mosaicRows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            bool cellDots[2][4];
            for (int x = 0; x < 2; ++x)
                for (int y = 0; y < 4; ++y) cellDots[x][y] = dots.lit(2 * (c - 1) + x, 4 * (r - 1) + y);
            frame.at(r, c).ch = brailleCell(cellDots);
        }
    }
    // Characters of the text layer at the terminal cell under the middle of their own cell.
    const int cw = display.cellWidth();
    const int chh = display.cellHeight();
    const int sourceHeight = MOSAIC_TEXT_ROWS * chh;
    for (int r = 1; r <= MOSAIC_TEXT_ROWS; ++r) {
        for (int c = 1; c <= PcDisplay::COLUMNS; ++c) {
            const uint8_t ch = display.cell(r, c).ch;
            if (blankCharacter(ch)) continue;
            const long long x = static_cast<long long>((c - 1) * cw + cw / 2) * columns / display.pixelWidth();
            const long long y = static_cast<long long>((r - 1) * chh + chh / 2) * mosaicRows / sourceHeight;
            frame.at(static_cast<int>(y) + 1, static_cast<int>(x) + 1).ch = cp437ToUnicode(ch);
        }
    }
    for (int c = 1; c <= PcDisplay::COLUMNS; ++c) frame.at(rows, c).ch = cp437ToUnicode(display.cell(PcDisplay::ROWS, c).ch);
    return frame;
}
