#pragma once
#include <cstdint>
#include <vector>

class PcDisplay;

// The display as the page shows it, in RGBA bytes: text mode as 80x25 cells
// of the 8x14 glyphs in the 16 PC colours, a graphics mode one picture pixel
// a screen pixel, lit pixels white on black.
struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Which half of the blink cycles is showing: blinking text, and the text
// cursor under the cursor cell.
struct BlinkPhase {
    bool textVisible = true;
    bool cursorVisible = true;
    friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

void paintFrame(const PcDisplay& display, BlinkPhase phase, RgbaFrame& frame);
