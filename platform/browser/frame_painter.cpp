#include "platform/browser/frame_painter.h"

#include <algorithm>
#include <array>

#include "platform/glyph_font.h"
#include "platform/pc_display.h"
#include "platform/text_colours.h"

namespace {

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 14;
constexpr int CURSOR_FIRST_ROW = 12;  // the underline cursor: the last two rows of the cell

struct Rgb {
    uint8_t r, g, b;
};

// The 16 colours of the PC's text mode.
constexpr std::array<Rgb, 16> PALETTE = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

constexpr Rgb LIT = {0xFF, 0xFF, 0xFF};
constexpr Rgb DARK = {0x00, 0x00, 0x00};

void resize(RgbaFrame& frame, int width, int height) {
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

void put(RgbaFrame& frame, int x, int y, Rgb colour) {
    uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 0xFF;
}

bool cursorCell(const PcDisplay& display, int row, int column) {
    return row == display.cursorRow() && column == std::min(display.cursorColumn(), PcDisplay::COLUMNS);
}

void paintText(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame) {
    resize(frame, PcDisplay::COLUMNS * GLYPH_WIDTH, PcDisplay::ROWS * GLYPH_HEIGHT);
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column) {
            const PcDisplay::Cell& cell = display.cell(row, column);
            const Rgb fg = PALETTE[cell.fg & 15];
            const Rgb bg = PALETTE[cell.bg & 7];
            const bool textShown = (cell.fg & colour::BLINK) == 0 || phase.textVisible;
            const bool cursorShown = phase.cursorVisible && cursorCell(display, row, column);
            const int x0 = (column - 1) * GLYPH_WIDTH;
            const int y0 = (row - 1) * GLYPH_HEIGHT;
            for (int y = 0; y < GLYPH_HEIGHT; ++y) {
                const bool cursorRow = cursorShown && y >= CURSOR_FIRST_ROW;
                for (int x = 0; x < GLYPH_WIDTH; ++x) {
                    const bool lit = cursorRow || (textShown && glyphPixel(cell.ch, x, y, GLYPH_HEIGHT));
                    put(frame, x0 + x, y0 + y, lit ? fg : bg);
                }
            }
        }
    }
}

void paintGraphics(const PcDisplay& display, RgbaFrame& frame) {
    resize(frame, display.pixelWidth(), display.pixelHeight());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) put(frame, x, y, display.pixel(x, y) ? LIT : DARK);
}

}  // namespace

void paintFrame(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame) {
    if (display.inGraphicsMode())
        paintGraphics(display, frame);
    else
        paintText(display, phase, frame);
}
