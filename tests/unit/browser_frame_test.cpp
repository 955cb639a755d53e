// The frames the page shows: text cells drawn with the 8x14 glyphs in their
// colours, blinking text and the cursor with the blink phase, graphics
// screens one pixel a screen pixel; a repaint converts only what changed and
// gives the same pixels as a paint from nothing.
#include "platform/browser/frame_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/glyph_font.h"
#include "platform/pc_display.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// The screen colours 0, 1, 7, 14 and 15, in this order, as red, green and blue bytes.
constexpr Rgb BLACK = {0x00, 0x00, 0x00};
constexpr Rgb BLUE = {0x00, 0x00, 0xAA};
constexpr Rgb LIGHT_GREY = {0xAA, 0xAA, 0xAA};
constexpr Rgb YELLOW = {0xFF, 0xFF, 0x55};
constexpr Rgb WHITE = {0xFF, 0xFF, 0xFF};

Rgb at(const RgbaFrame& frame, int x, int y) {
    // Four bytes a pixel, row after row: in a frame 640 wide, pixel (1, 2) starts at byte (2 * 640
    // + 1) * 4 = 5124. The fourth byte is opacity, checked here on every read.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
    EXPECT_EQ(frame.rgba[i + 3], 0xFF) << "opaque at " << x << "," << y;
    return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
}

// How many pixels of the cell differ from what the glyph in fg on bg gives.
int cellFaults(const RgbaFrame& frame, int row, int column, uint8_t ch, Rgb fg, Rgb bg) {
    // Rows and columns count from 1, so row 5, column 10 starts at pixel (72, 56). Counting the
    // differences gives one failure a cell instead of up to 112.
    int faults = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            faults += at(frame, (column - 1) * 8 + x, (row - 1) * 14 + y) != (glyphPixel(ch, x, y, 14) ? fg : bg);
    return faults;
}

constexpr BlinkPhase SHOWN{true, false};  // blinking text shown, cursor hidden

TEST(BrowserFrame, TextCellsAreTheGlyphsInTheirColours) {
    PcDisplay d;
    d.setColours(14, 1);
    d.locate(5, 10);
    d.print("A\xC4");  // a letter and a box-drawing line
    d.setColours(0, 7);
    d.locate(25, 80);
    d.printChar('Q');  // row 25, column 80: the last cell
    RgbaFrame frame;
    paintFrame(d, SHOWN, frame);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 350);
    EXPECT_EQ(cellFaults(frame, 5, 10, 'A', YELLOW, BLUE), 0);
    EXPECT_EQ(cellFaults(frame, 5, 11, 0xC4, YELLOW, BLUE), 0);
    EXPECT_EQ(cellFaults(frame, 25, 80, 'Q', BLACK, LIGHT_GREY), 0);
    // A cell nothing was printed in keeps the starting colours, 7 on 0.
    EXPECT_EQ(cellFaults(frame, 1, 1, ' ', LIGHT_GREY, BLACK), 0);
}

TEST(BrowserFrame, BlinkingTextComesAndGoesWithThePhase) {
    PcDisplay d;
    d.locate(21, 35);
    // Adding 16 to a foreground colour makes the text blink; the colour itself stays 7.
    d.setForeground(7 + 16);
    d.print("Disk not ready");
    RgbaFrame frame;
    paintFrame(d, {true, false}, frame);
    EXPECT_EQ(cellFaults(frame, 21, 35, 'D', LIGHT_GREY, BLACK), 0);
    paintFrame(d, {false, false}, frame);
    // In the hidden phase the cell must look like a space, which leaves only its background. The
    // same frame is painted again, so the glyph's pixels have to be taken away.
    EXPECT_EQ(cellFaults(frame, 21, 35, ' ', LIGHT_GREY, BLACK), 0);
}

TEST(BrowserFrame, TheCursorIsTheLastTwoRowsOfItsCellInTheCellsColour) {
    PcDisplay d;
    d.setColours(15, 0);
    d.locate(23, 1);
    d.print(std::string(80, 'x'));  // the cursor waits past column 80: shown on column 80
    RgbaFrame frame;
    paintFrame(d, {true, true}, frame);
    // Column 80 starts at x 632 and row 23 at y 308.
    const int x0 = 79 * 8;
    const int y0 = 22 * 14;
    // Rows 12 and 13 must be lit right across the cell; the rows above still show the glyph.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(frame, x0 + x, y0 + y), (y >= 12 || glyphPixel('x', x, y, 14)) ? WHITE : BLACK) << x << "," << y;
    // Hiding the cursor has to bring back the glyph pixels it covered.
    paintFrame(d, {true, false}, frame);
    EXPECT_EQ(cellFaults(frame, 23, 80, 'x', WHITE, BLACK), 0);
}

TEST(BrowserFrame, GraphicsModesArePaintedOnePixelAScreenPixel) {
    struct ModeCase {
        DisplayAdapter adapter;
        int mode, width, height;
    };
    for (const ModeCase& m : {ModeCase{DisplayAdapter::Ega, 9, 640, 350}, ModeCase{DisplayAdapter::EgaMono, 10, 640, 350},
                              ModeCase{DisplayAdapter::Hercules, 3, 720, 348}, ModeCase{DisplayAdapter::Cga, 2, 640, 200}}) {
        PcDisplay d(m.adapter);
        ASSERT_TRUE(d.setMode(m.mode));
        // Opposite corners show that the picture reaches the full width and height; the third
        // pixel lies inside.
        d.setPixel(0, 0);
        d.setPixel(m.width - 1, m.height - 1);
        d.setPixel(321, 97);
        RgbaFrame frame;
        paintFrame(d, SHOWN, frame);
        ASSERT_EQ(frame.width, m.width) << "mode " << m.mode;
        ASSERT_EQ(frame.height, m.height) << "mode " << m.mode;
        int lit = 0;
        int faults = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const Rgb colour = at(frame, x, y);
                // Every pixel is compared with the display's own, while the count of lit ones is
                // held to the three set above, so a display that lost or added pixels would not
                // pass unnoticed.
                faults += colour != (d.pixel(x, y) ? WHITE : BLACK);
                lit += colour == WHITE;
            }
        EXPECT_EQ(faults, 0) << "mode " << m.mode;
        EXPECT_EQ(lit, 3) << "mode " << m.mode;
    }
}

// A frame painted from nothing, to compare a repainted one with.
RgbaFrame freshPaint(const PcDisplay& d, BlinkPhase phase) {
    RgbaFrame frame;
    paintFrame(d, phase, frame);
    return frame;
}

// One frame is carried through all the steps, since each returned region is measured against what
// the frame held after the paint before it.
TEST(BrowserFrame, AGraphicsRepaintChangesTheRectangleOfTheChangedPixelsOnly) {
    PcDisplay d(DisplayAdapter::Hercules);
    ASSERT_TRUE(d.setMode(3));
    d.setPixel(5, 5);
    RgbaFrame frame;
    // A new frame holds no picture yet, so the first paint reports the whole screen.
    EXPECT_EQ(paintFrame(d, SHOWN, frame), (FrameRegion{0, 0, 720, 348}));
    EXPECT_EQ(paintFrame(d, SHOWN, frame), FrameRegion{});
    d.setPixel(719, 300);
    d.setPixel(700, 310);
    // The smallest rectangle around both new pixels: x 700 to 719 is 20 wide, y 300 to 310 is 11
    // high. The pixel at (5, 5) did not change and stays outside.
    EXPECT_EQ(paintFrame(d, SHOWN, frame), (FrameRegion{700, 300, 20, 11}));
    // Cleared and drawn again as it was: nothing to change.
    d.clearScreen();
    d.setPixel(5, 5);
    d.setPixel(719, 300);
    d.setPixel(700, 310);
    EXPECT_EQ(paintFrame(d, SHOWN, frame), FrameRegion{});
    d.clearScreen();
    d.locate(25, 2);
    d.print("Plot");  // cells of 9x14 on this screen, row 25 from y 336
    // The region must cover the erased pixels as well as the new text: from (5, 5) across to x 719
    // and down into row 25. That row would end at y 350 but is cut off at the screen's 348 lines.
    const FrameRegion changed = paintFrame(d, SHOWN, frame);
    EXPECT_LE(changed.x, 5);
    EXPECT_GE(changed.x + changed.width, 720);
    EXPECT_LE(changed.y, 5);
    EXPECT_GT(changed.y + changed.height, 336);
    EXPECT_LE(changed.y + changed.height, 348);
    // The region alone does not show that the right pixels were written, so the repainted frame
    // must also equal a fresh one.
    EXPECT_EQ(frame.rgba, freshPaint(d, SHOWN).rgba);
}

TEST(BrowserFrame, ATextRepaintChangesTheChangedCellsAndTheCursorOnly) {
    PcDisplay d;
    d.locate(3, 5);
    RgbaFrame frame;
    EXPECT_EQ(paintFrame(d, {true, false}, frame), (FrameRegion{0, 0, 640, 350}));
    d.print("X");  // the cursor moves on to (3, 6)
    // Cell (3, 5) starts at x 4 * 8 = 32, y 2 * 14 = 28. The cursor moved too, but it is hidden in
    // this phase and adds nothing.
    EXPECT_EQ(paintFrame(d, {true, false}, frame), (FrameRegion{32, 28, 8, 14}));
    // Only the cursor's phase changed, and the whole cell under it is reported, not just its two
    // lit rows.
    EXPECT_EQ(paintFrame(d, {true, true}, frame), (FrameRegion{40, 28, 8, 14}));
    d.locate(20, 1);
    d.setForeground(7 + 16);
    d.print("blinks");
    d.locate(20, 7);
    // This paint takes in the new text and hides the cursor, so that the next one differs by the
    // blink phase alone.
    paintFrame(d, {true, false}, frame);
    // Six blinking cells from column 1 of row 20: 48 pixels wide, starting at y 266.
    EXPECT_EQ(paintFrame(d, {false, false}, frame), (FrameRegion{0, 19 * 14, 6 * 8, 14}));
    EXPECT_EQ(frame.rgba, freshPaint(d, {false, false}).rgba);
}

TEST(BrowserFrame, AFrameThatHeldTheOtherScreenIsPaintedWhole) {
    // The EGA graphics screen has the same 640 by 350 size as the text screen, so a change of size
    // cannot reveal the switch there; the CGA one is 640 by 200.
    for (const DisplayAdapter adapter : {DisplayAdapter::Ega, DisplayAdapter::Cga}) {
        PcDisplay d(adapter);
        d.print("text");
        RgbaFrame frame;
        paintFrame(d, SHOWN, frame);
        ASSERT_TRUE(d.setMode(adapter == DisplayAdapter::Ega ? 9 : 2));
        d.setPixel(3, 3);
        const FrameRegion graphics = paintFrame(d, SHOWN, frame);
        // Only one pixel was set, yet the whole screen is reported, because the frame still held
        // text.
        EXPECT_EQ(graphics, (FrameRegion{0, 0, d.pixelWidth(), d.pixelHeight()}));
        EXPECT_EQ(frame.rgba, freshPaint(d, SHOWN).rgba);
        ASSERT_TRUE(d.setMode(PcDisplay::TEXT_MODE));
        // Going back to text must not reuse what the frame held before the graphics screen.
        EXPECT_EQ(paintFrame(d, SHOWN, frame), (FrameRegion{0, 0, 640, 350}));
        EXPECT_EQ(frame.rgba, freshPaint(d, SHOWN).rgba);
    }
}

}  // namespace
