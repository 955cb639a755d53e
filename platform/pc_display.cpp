/*
 * Keeps 80x25 character cells and, in the graphics modes, a buffer of one byte a pixel beside
 * them. Printed text goes through putCell, which stores the cell and in a graphics mode also draws
 * its glyph into the pixels, so text and graphics share one picture. Drawing works the other way
 * round on pixels alone: setPixel and drawPicture leave the cells as they were. setMode sizes the
 * pixel buffer, and everything that indexes it first depends on a graphics mode being set. Changes
 * to the screen or cursor end in touch, which raises the revision.
 */
#include "platform/pc_display.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/glyph_font.h"

namespace {

// Eight pixels from p on as one byte of a picture, the first in the top bit:
// the high bit of each of the eight bytes says whether that pixel is lit, and
// one multiply gathers the eight bits in order (no two of its partial
// products meet, so nothing carries into the top byte).
uint8_t packedEight(const uint8_t* p) {
    // The first pixel in the low byte.
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    constexpr uint64_t HIGH = 0x8080808080808080u;
    // Adding 0x7f to the low seven bits of a byte sets its high bit if any of them is set: 1 gives
    // 0x80, 0 gives 0x7f. The sum is at most 0xfe, so no byte carries into the next. The OR with v
    // catches a byte whose only set bit is the high one.
    const uint64_t lit = (((v & ~HIGH) + ~HIGH) | v) & HIGH;
    // With only the first pixel lit the product's top byte is 0x80; with only the last lit it is
    // 0x01.
    return static_cast<uint8_t>(((lit >> 7) * 0x8040201008040201u) >> 56);
}

struct ModeGeometry {
    int width, height, cellWidth, cellHeight;
};

ModeGeometry geometryOf(int mode) {
    switch (mode) {
        case MODE_640X350_MONO:
        case MODE_640X350_COLOUR: return {640, 350, 8, 14};
        case MODE_720X348: return {720, 348, 9, 14};
        case MODE_640X200: return {640, 200, 8, 8};
        default: return {0, 0, 8, 16};
    }
}

}  // namespace

bool adapterAcceptsMode(DisplayAdapter adapter, int mode) {
    if (mode == PcDisplay::TEXT_MODE) return true;
    switch (adapter) {
        case DisplayAdapter::Ega: return mode == MODE_640X350_COLOUR || mode == MODE_640X200;
        case DisplayAdapter::EgaMono: return mode == MODE_640X350_MONO;
        case DisplayAdapter::Hercules: return mode == MODE_720X348;
        case DisplayAdapter::Cga: return mode == MODE_640X200;
        case DisplayAdapter::None: return false;
    }
    return false;
}

std::optional<DisplayAdapter> displayAdapterNamed(std::string_view name) {
    if (name == "ega") return DisplayAdapter::Ega;
    if (name == "ega-mono") return DisplayAdapter::EgaMono;
    if (name == "hercules") return DisplayAdapter::Hercules;
    if (name == "cga") return DisplayAdapter::Cga;
    if (name == "none") return DisplayAdapter::None;
    return std::nullopt;
}

std::string unknownDisplayError(std::string_view name) {
    return "unknown display '" + std::string(name) + "' (ega, ega-mono, hercules, cga or none)";
}

PcDisplay::PcDisplay(DisplayAdapter adapter) : adapter_(adapter) {}

bool PcDisplay::setMode(int mode) {
    // The refusal comes before any member changes, so a false result leaves mode, screen and
    // cursor as they were.
    if (!adapterAcceptsMode(adapter_, mode)) return false;
    if (mode == mode_) return true;
    mode_ = mode;
    const ModeGeometry g = geometryOf(mode);
    width_ = g.width;
    height_ = g.height;
    cellWidth_ = g.cellWidth;
    cellHeight_ = g.cellHeight;
    // Sized only: clearScreen darkens every pixel, once.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    clearScreen();
    return true;
}

void PcDisplay::clearScreen() {
    // Blank cells take the current colours, so a caller that wants another background sets it
    // before clearing. The pixels become 0 whatever the colours are.
    const Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
    cells_.fill(blank);
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    row_ = 1;
    column_ = 1;
    touch();
}

void PcDisplay::locate(int row, int column) {
    // Clamping keeps the cursor on a real cell: row 0 becomes 1 and column 90 becomes 80.
    row_ = std::clamp(row, 1, ROWS);
    column_ = std::clamp(column, 1, COLUMNS);
    touch();
}

void PcDisplay::setColours(int foreground, int background) {
    // The masks keep the ranges that Cell documents: a foreground of 33 becomes 1, a background of
    // 8 becomes 0. Cells already written keep their colours, so the revision does not change.
    foreground_ = foreground & 31;
    background_ = background & 7;
}

void PcDisplay::setForeground(int foreground) { foreground_ = foreground & 31; }

void PcDisplay::print(std::string_view cp437) {
    // At column 78 a text of 3 still fits (77 + 3 = 80), while one of 5 (77 + 5 = 82) starts on
    // the next row. At column 1 there is nothing to gain from moving, and it would leave an empty
    // row.
    if (cp437.size() <= static_cast<size_t>(COLUMNS) && column_ > 1 &&
        column_ - 1 + static_cast<int>(cp437.size()) > COLUMNS) {
        lineEnd();
    }
    for (char c : cp437) printChar(static_cast<uint8_t>(c));
}

void PcDisplay::printChar(uint8_t ch) {
    // The wrap waits for the next character: after column 80 the cursor stands at 81 on the same
    // row. A full row followed by lineEnd therefore advances one row, not two, and filling row 24
    // does not scroll by itself.
    if (column_ > COLUMNS) lineEnd();
    putCell(ch);
    ++column_;
    touch();
}

// Leaves the cursor and the revision to the caller, and needs the cursor on a real cell, which is
// why printChar wraps first.
void PcDisplay::putCell(uint8_t ch) {
    Cell& c = cells_[index(row_, column_)];
    c.ch = ch;
    c.fg = static_cast<uint8_t>(foreground_);
    c.bg = static_cast<uint8_t>(background_);
    if (inGraphicsMode()) renderCell(row_, column_);
}

void PcDisplay::renderCell(int row, int column) {
    // Only the character code reaches the pixels; the cell's colours play no part.
    const uint8_t ch = cells_[index(row, column)].ch;
    const int x0 = (column - 1) * cellWidth_;
    const int y0 = (row - 1) * cellHeight_;
    if (y0 >= height_) return;
    glyphCellInto(ch, cellHeight_, cellWidth_, height_ - y0,
                  &pixels_[static_cast<size_t>(y0) * static_cast<size_t>(width_) + static_cast<size_t>(x0)],
                  static_cast<size_t>(width_));
}

void PcDisplay::lineEnd() {
    // A line end on row 25 also scrolls rows 1 to 24, and the cursor then goes up to row 24.
    if (row_ >= SCROLL_BOTTOM) {
        scrollUp();
        row_ = SCROLL_BOTTOM;
    } else {
        ++row_;
    }
    column_ = 1;
    touch();
}

void PcDisplay::scrollUp() {
    // Rows 2..24 move up by one; row 24 is blanked; row 25 stays.
    std::memmove(&cells_[index(1, 1)], &cells_[index(2, 1)], sizeof(Cell) * COLUMNS * (SCROLL_BOTTOM - 1));
    const Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
    std::fill_n(&cells_[index(SCROLL_BOTTOM, 1)], COLUMNS, blank);
    if (inGraphicsMode()) {
        const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(cellHeight_);
        const size_t moved = rowBytes * (SCROLL_BOTTOM - 1);
        std::memmove(pixels_.data(), pixels_.data() + rowBytes, std::min(moved, pixels_.size() - rowBytes));
        const size_t blankStart = rowBytes * (SCROLL_BOTTOM - 1);
        if (blankStart < pixels_.size())
            std::fill(pixels_.begin() + static_cast<long>(blankStart),
                      pixels_.begin() + static_cast<long>(std::min(blankStart + rowBytes, pixels_.size())), uint8_t{0});
    }
    ++scrolls_;
}

// A cursor already at the start of a zone moves a whole zone on: column 15 goes to 29, printing 14
// spaces over what was there. From column 57 the next zone would be 71, so the line ends instead.
void PcDisplay::nextPrintZone() {
    // Zones start at columns 1, 15, 29, 43, 57 and 71; a zone at 71 or later is a line end.
    const int next = ((column_ - 1) / 14 + 1) * 14 + 1;
    if (next >= 71) {
        lineEnd();
        return;
    }
    while (column_ < next) printChar(' ');
}

// Unlike locate this does not clamp: row must be 1 to 25 and column 1 to 80.
void PcDisplay::eraseAt(int row, int column) {
    row_ = row;
    column_ = column;
    putCell(' ');
    touch();
}

std::string PcDisplay::rowText(int row) const {
    std::string text(COLUMNS, ' ');
    for (int c = 1; c <= COLUMNS; ++c) text[static_cast<size_t>(c - 1)] = static_cast<char>(cell(row, c).ch);
    return text;
}

void PcDisplay::setPixel(int64_t x, int64_t y) {
    // The comparison is made in 64 bits before any narrowing, so a far coordinate is dropped and
    // cannot wrap round onto the screen.
    if (!inGraphicsMode() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = 1;
    touch();
}

bool PcDisplay::pixel(int x, int y) const {
    if (!inGraphicsMode() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
}

// The span points into pixels_, so it must not be kept across a setMode that resizes them.
std::span<const uint8_t> PcDisplay::pixelRow(int y) const {
    if (!inGraphicsMode() || y < 0 || y >= height_) return {};
    return std::span<const uint8_t>(pixels_).subspan(static_cast<size_t>(y) * static_cast<size_t>(width_),
                                                     static_cast<size_t>(width_));
}

bool PcDisplay::copyToPicture(int x1, int y1, int x2, int y2, std::span<int16_t> store) const {
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    if (w <= 0 || h <= 0) return false;
    const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
    if (4 + rowBytes * static_cast<size_t>(h) > store.size_bytes()) return false;
    // Every check comes before this first write, so a false result leaves the store untouched.
    // Rows off the screen are skipped below and rely on this fill to be dark.
    std::fill(store.begin(), store.end(), int16_t{0});
    store[0] = static_cast<int16_t>(w);
    store[1] = static_cast<int16_t>(h);
    auto* bytes = reinterpret_cast<uint8_t*>(store.data()) + 4;
    // Pixels off the screen stay dark: only the columns on it are read, a row
    // at a time, eight at once where a byte's eight are all on the screen.
    const int first = std::max(0, -x1);
    // Columns first up to, but not including, end lie on the screen. With x1 = -3 and w = 20,
    // first is 3 and end is 20; with x1 = 630 on a 640-pixel screen, end is 10.
    const int end = std::min(w, width_ - x1);
    for (int r = 0; r < h; ++r) {
        const std::span<const uint8_t> row = pixelRow(y1 + r);
        if (row.empty()) continue;
        uint8_t* packed = bytes + static_cast<size_t>(r) * rowBytes;
        for (size_t byte = 0; byte < rowBytes; ++byte) {
            const int c0 = static_cast<int>(byte) * 8;
            if (c0 >= first && c0 + 8 <= end) {
                packed[byte] = packedEight(&row[static_cast<size_t>(x1 + c0)]);
                continue;
            }
            // A byte cut by a screen edge or by the picture's right edge is built bit by bit:
            // column 10 sets 0x80 >> 2 = 0x20 in byte 1.
            unsigned bits = 0;
            for (int c = std::max(c0, first); c < std::min(c0 + 8, end); ++c)
                bits |= (row[static_cast<size_t>(x1 + c)] != 0 ? 0x80u : 0u) >> (c % 8);
            packed[byte] = static_cast<uint8_t>(bits);
        }
    }
    return true;
}

void PcDisplay::drawPicture(int x, int y, std::span<const int16_t> store) {
    if (!inGraphicsMode() || store.size() < 2) return;
    const int w = store[0];
    const int h = store[1];
    if (w <= 0 || h <= 0) return;
    const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
    const size_t available = store.size_bytes() - 4;
    const auto* bytes = reinterpret_cast<const uint8_t*>(store.data()) + 4;
    for (int r = 0; r < h; ++r) {
        const int py = y + r;
        if (py < 0 || py >= height_) continue;
        // The stored size may ask for more than the store holds, so drawing stops at the last
        // whole row. At width 10 a row takes 2 bytes, and 5 available bytes give two rows.
        if (static_cast<size_t>(r + 1) * rowBytes > available) break;
        for (int c = 0; c < w; ++c) {
            const int px = x + c;
            if (px < 0 || px >= width_) continue;
            const bool on = bytes[static_cast<size_t>(r) * rowBytes + static_cast<size_t>(c / 8)] & (0x80 >> (c % 8));
            pixels_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] = on ? 1 : 0;
        }
    }
    touch();
}
