#pragma once
#include <cstdint>
#include <vector>

class PcDisplay;

// What a text cell shows: its character and colours, and whether the
// character (blinking text is hidden half the time) and the cursor are drawn.
struct CellLook {
    uint8_t ch = 0;
    uint8_t fg = 0;
    uint8_t bg = 0;
    bool textShown = false;
    bool cursorShown = false;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The display as the page shows it, in RGBA bytes: text mode as 80x25 cells
// of the 8x14 glyphs in the 16 PC colours, a graphics mode one picture pixel
// a screen pixel, lit pixels white on black. It keeps what it was painted
// from, so that the next paint converts only what changed since.
struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool graphics = false;             // which screen it holds
    std::vector<CellLook> shownCells;  // the text screen painted, row by row
    std::vector<uint8_t> shownPixels;  // the graphics screen painted, one byte a pixel
};

// Which half of the blink cycles is showing: blinking text, and the text
// cursor under the cursor cell.
struct BlinkPhase {
    bool textVisible = true;
    bool cursorVisible = true;
    friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The rectangle of a frame that a paint changed, in frame pixels; no pixels
// when nothing did.
struct FrameRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameRegion&, const FrameRegion&) = default;
};

// Brings the frame up to the display's screen and gives the region that
// changed: all of it when the frame held the other screen or another size.
FrameRegion paintFrame(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame);
