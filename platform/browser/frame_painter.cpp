/*
 * Turns the PC display into RGBA pixels for the page, converting just what differs from the
 * frame's last paint. The display's mode picks the text or the graphics painter; each compares the
 * screen with the copy kept in the frame, paints the differences, updates that copy and gathers
 * the changed rectangle it returns. A frame of the other mode or another size is started over
 * first, its copy filled so that everything counts as changed. Pixels and copy must change
 * together, or later paints would skip stale parts.
 */
#include "platform/browser/frame_painter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/glyph_font.h"
#include "platform/pc_display.h"
#include "platform/text_colours.h"

namespace {

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 14;
constexpr int CURSOR_FIRST_ROW = 12;  // the underline cursor: the last two rows of the cell

// An RGBA pixel as the four bytes R, G, B, A in memory.
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba opaque(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 0xFF}; }

// The 16 colours of the PC's text mode.
constexpr std::array<Rgba, 16> PALETTE = {{
    opaque(0x00, 0x00, 0x00), opaque(0x00, 0x00, 0xAA), opaque(0x00, 0xAA, 0x00), opaque(0x00, 0xAA, 0xAA),
    opaque(0xAA, 0x00, 0x00), opaque(0xAA, 0x00, 0xAA), opaque(0xAA, 0x55, 0x00), opaque(0xAA, 0xAA, 0xAA),
    opaque(0x55, 0x55, 0x55), opaque(0x55, 0x55, 0xFF), opaque(0x55, 0xFF, 0x55), opaque(0x55, 0xFF, 0xFF),
    opaque(0xFF, 0x55, 0x55), opaque(0xFF, 0x55, 0xFF), opaque(0xFF, 0xFF, 0x55), opaque(0xFF, 0xFF, 0xFF),
}};

constexpr Rgba LIT = opaque(0xFF, 0xFF, 0xFF);
constexpr Rgba DARK = opaque(0x00, 0x00, 0x00);

// The smallest rectangle holding every rectangle added.
class RegionBounds {
public:
    void add(int x0, int y0, int x1, int y1) {  // x1, y1 one past the last pixel
        left_ = std::min(left_, x0);
        top_ = std::min(top_, y0);
        right_ = std::max(right_, x1);
        bottom_ = std::max(bottom_, y1);
    }
    FrameRegion region() const {
        // With nothing added, left_ is still INT32_MAX and right_ 0, which would give a negative
        // width.
        if (right_ <= left_) return {};
        return {left_, top_, right_ - left_, bottom_ - top_};
    }

private:
    // Opposite extremes, so that the first rectangle sets all four sides.
    int left_ = INT32_MAX;
    int top_ = INT32_MAX;
    int right_ = 0;
    int bottom_ = 0;
};

uint8_t* pixelAt(RgbaFrame& frame, int x, int y) {
    // In a frame 640 wide, x 8 and y 1 give byte (640 + 8) * 4 = 2592.
    return &frame.rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4];
}

void put(uint8_t* p, const Rgba& colour) { std::memcpy(p, colour.data(), colour.size()); }

// Makes the frame hold the screen at the size, with nothing yet painted on it.
void startOver(RgbaFrame& frame, bool graphics, int width, int height) {
    frame.graphics = graphics;
    frame.width = width;
    frame.height = height;
    frame.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    frame.shownCells.clear();
    frame.shownPixels.clear();
}

CellLook lookOf(const PcDisplay& display, BlinkPhase phase, int row, int column) {
    const PcDisplay::Cell& cell = display.cell(row, column);
    // Rows and columns count from 1. A cursor column past the last one shows in the last cell: 81
    // becomes 80.
    const bool cursorCell =
        row == display.cursorRow() && column == std::min(display.cursorColumn(), PcDisplay::COLUMNS);
    // The masks keep the colours within PALETTE; blinking is read from the unmasked fg. Because
    // the phase goes into the look, a blink repaints just the cells it alters.
    return {cell.ch, static_cast<uint8_t>(cell.fg & 15), static_cast<uint8_t>(cell.bg & 7),
            (cell.fg & colour::BLINK) == 0 || phase.textVisible, phase.cursorVisible && cursorCell};
}

void paintCell(RgbaFrame& frame, const CellLook& look, int x0, int y0) {
    const Rgba& fg = PALETTE[look.fg];
    const Rgba& bg = PALETTE[look.bg];
    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        // Cursor rows are solid foreground, even while blinking text is hidden.
        const bool cursorRow = look.cursorShown && y >= CURSOR_FIRST_ROW;
        const uint8_t bits = glyphRow(look.ch, y, GLYPH_HEIGHT);
        uint8_t* p = pixelAt(frame, x0, y0 + y);
        for (int x = 0; x < GLYPH_WIDTH; ++x, p += 4)
            put(p, cursorRow || (look.textShown && glyphRowPixel(bits, look.ch, x)) ? fg : bg);
    }
}

FrameRegion paintText(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame) {
    constexpr int width = PcDisplay::COLUMNS * GLYPH_WIDTH;
    constexpr int height = PcDisplay::ROWS * GLYPH_HEIGHT;
    if (frame.graphics || frame.width != width || frame.height != height || frame.shownCells.empty()) {
        startOver(frame, false, width, height);
        // A colour no cell has, so that every cell is painted.
        frame.shownCells.assign(PcDisplay::COLUMNS * PcDisplay::ROWS, CellLook{.fg = 0xFF});
    }
    RegionBounds changed;
    // Steps in the loop header together with column, so that the continue below still moves it on.
    CellLook* shown = frame.shownCells.data();
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column, ++shown) {
            const CellLook look = lookOf(display, phase, row, column);
            if (look == *shown) continue;
            *shown = look;
            // Row 2, column 3 starts at x 16, y 14.
            const int x0 = (column - 1) * GLYPH_WIDTH;
            const int y0 = (row - 1) * GLYPH_HEIGHT;
            paintCell(frame, look, x0, y0);
            changed.add(x0, y0, x0 + GLYPH_WIDTH, y0 + GLYPH_HEIGHT);
        }
    }
    return changed.region();
}

// The first index at which the two rows of bytes differ, or their length;
// compared eight bytes at a time, as most rows of a repainted screen are alike.
size_t firstDifference(std::span<const uint8_t> a, const uint8_t* b) {
    // b must hold at least as many bytes as a. For 20 bytes that differ at 13, the words stop at 8
    // and the byte loop goes on to 13.
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a.data() + i, 8);
        std::memcpy(&wordB, b + i, 8);
        if (wordA != wordB) break;
    }
    while (i < a.size() && a[i] == b[i]) ++i;
    return i;
}

size_t lastDifference(std::span<const uint8_t> a, const uint8_t* b) {
    // The rows must differ somewhere: nothing else stops this loop at the start of the row.
    size_t end = a.size();
    while (a[end - 1] == b[end - 1]) --end;
    return end - 1;
}

FrameRegion paintGraphics(const PcDisplay& display, RgbaFrame& frame) {
    const int width = display.pixelWidth();
    const int height = display.pixelHeight();
    if (!frame.graphics || frame.width != width || frame.height != height || frame.shownPixels.empty()) {
        startOver(frame, true, width, height);
        frame.shownPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 2);  // neither lit nor dark
    }
    RegionBounds changed;
    for (int y = 0; y < height; ++y) {
        const std::span<const uint8_t> row = display.pixelRow(y);
        uint8_t* shown = &frame.shownPixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        const size_t first = firstDifference(row, shown);
        // An unchanged row ends here, which also keeps lastDifference to rows that differ.
        if (first == row.size()) continue;
        const size_t last = lastDifference(row, shown);
        // One span covers the first to the last difference, alike pixels between them included:
        // differences at 3 and 5 repaint three pixels, 12 bytes.
        uint8_t* p = pixelAt(frame, static_cast<int>(first), y);
        for (size_t x = first; x <= last; ++x, p += 4) put(p, row[x] != 0 ? LIT : DARK);
        // Keeps the display's own bytes, not the colours, since the next paint compares those.
        std::memcpy(shown + first, row.data() + first, last + 1 - first);
        changed.add(static_cast<int>(first), y, static_cast<int>(last) + 1, y + 1);
    }
    return changed.region();
}

}  // namespace

FrameRegion paintFrame(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame) {
    return display.inGraphicsMode() ? paintGraphics(display, frame) : paintText(display, phase, frame);
}
