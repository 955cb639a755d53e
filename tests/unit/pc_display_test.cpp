// The console rules of the in-memory display: wrapping, print zones, the
// scrolling area, mode changes and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "platform/pc_display.h"
#include "plot/plot_state.h"
#include "tests/support/scripted_session.h"

namespace {

// The wrap is decided for the whole text: 8 characters from column 75 would end at column 82, so
// none of them stay on row 3. From column 73 they end exactly at 80 and fit.
TEST(Console, ATextThatWouldRunPastColumn80StartsOnTheNextRow) {
    PcDisplay d;
    d.locate(3, 75);
    d.print("abcdefgh");
    EXPECT_EQ(textAt(d, 3, 75, 80), "      ");
    EXPECT_EQ(textAt(d, 4, 1, 8), "abcdefgh");
    d.locate(5, 73);
    d.print("12345678");  // exactly reaches column 80
    EXPECT_EQ(textAt(d, 5, 73, 80), "12345678");
    d.printChar('x');  // the next character wraps
    EXPECT_EQ(textAt(d, 6, 1, 1), "x");
}

// A full row leaves its wrap pending until something more is printed. The line end here uses up
// that pending wrap, so the cursor lands on row 2 and not on row 3 with a blank row between.
TEST(Console, ReachingColumn80EndsTheRowWithOneLineEnd) {
    PcDisplay d;
    d.print(std::string(80, '='));
    d.lineEnd();
    d.print("next");
    EXPECT_EQ(d.cursorRow(), 2);
    EXPECT_EQ(textAt(d, 2, 1, 4), "next");
}

// Zones start at columns 1, 15, 29, 43, 57 and 71. From column 60 the next start would be 71,
// where only 10 columns remain, so the cursor goes to column 1 of the next row.
TEST(Console, PrintZonesAre14ColumnsAndAZoneAt71IsALineEnd) {
    PcDisplay d;
    d.print("ab");
    d.nextPrintZone();
    EXPECT_EQ(d.cursorColumn(), 15);
    d.nextPrintZone();
    EXPECT_EQ(d.cursorColumn(), 29) << "a zone start moves a whole zone";
    d.locate(1, 60);
    d.nextPrintZone();
    EXPECT_EQ(d.cursorRow(), 2);
    EXPECT_EQ(d.cursorColumn(), 1);
}

// Printing "row25" on the bottom row must not scroll by itself, or the labels would already be
// shifted before the line end on row 24 is tried.
TEST(Console, Rows1To24ScrollAndRow25NeverDoes) {
    PcDisplay d;
    for (int row = 1; row <= 25; ++row) {
        d.locate(row, 1);
        d.print("row" + std::to_string(row));
    }
    d.locate(24, 1);
    d.lineEnd();
    EXPECT_EQ(textAt(d, 1, 1, 4), "row2");
    EXPECT_EQ(textAt(d, 23, 1, 5), "row24");
    EXPECT_EQ(d.rowText(24), std::string(80, ' '));
    EXPECT_EQ(textAt(d, 25, 1, 5), "row25");
    EXPECT_EQ(d.cursorRow(), 24);
    // A line end on row 25 scrolls rows 2..24 and leaves the cursor on row 24.
    d.locate(25, 1);
    d.lineEnd();
    EXPECT_EQ(d.cursorRow(), 24);
    EXPECT_EQ(textAt(d, 25, 1, 5), "row25");
}

// Filling row 25 to column 80 only leaves a wrap pending. The scroll count is checked as well
// because a scroll of rows 2 to 24 alone would leave "top" on row 1.
TEST(Console, EightyBlanksIntoRow25DoNotScroll) {
    PcDisplay d;
    d.locate(1, 1);
    d.print("top");
    d.locate(25, 1);
    d.print(std::string(80, ' '));
    EXPECT_EQ(textAt(d, 1, 1, 3), "top");
    EXPECT_EQ(d.scrollCount(), 0);
}

// A mode the adapter lacks is refused by returning false. Setting the current mode again succeeds
// without touching the pixels, while a detour through text mode counts as a change and loses them.
TEST(DisplayModes, SameModeKeepsThePictureAndAChangeClears) {
    PcDisplay d(DisplayAdapter::Hercules);
    EXPECT_FALSE(d.setMode(9));
    EXPECT_FALSE(d.setMode(2));
    ASSERT_TRUE(d.setMode(3));
    EXPECT_EQ(d.pixelWidth(), 720);
    EXPECT_EQ(d.pixelHeight(), 348);
    d.setPixel(10, 10);
    ASSERT_TRUE(d.setMode(3));
    EXPECT_TRUE(d.pixel(10, 10));
    ASSERT_TRUE(d.setMode(PcDisplay::TEXT_MODE));
    ASSERT_TRUE(d.setMode(3));
    EXPECT_FALSE(d.pixel(10, 10));
}

// The revision stands in for a look at the whole screen: it must not move when nothing is drawn.
// INT64_MIN matters most, since its low 16 or 32 bits are 0 and a narrowed coordinate would land
// on the visible column or row 0.
TEST(DisplayModes, OffScreenPixelsAreIgnoredEvenFarOutsideSixteenBits) {
    PcDisplay d(DisplayAdapter::Cga);
    ASSERT_TRUE(d.setMode(2));
    const uint64_t before = d.revision();
    for (int64_t v : {int64_t{-1}, int64_t{640}, int64_t{70000}, int64_t{-70000}, INT64_MIN, INT64_MAX}) {
        d.setPixel(v, 5);
        d.setPixel(5, v);
    }
    EXPECT_EQ(d.revision(), before);
}

TEST(DisplayModes, APixelRowIsTheRowsPixelsAndEmptyOffTheScreenOrInTextMode) {
    PcDisplay d(DisplayAdapter::Hercules);
    EXPECT_TRUE(d.pixelRow(0).empty());
    ASSERT_TRUE(d.setMode(3));
    d.setPixel(0, 347);
    d.setPixel(719, 347);
    // One byte per pixel, 0 or 1, so the span is as long as the screen is wide. Row 347 is the
    // last of 348, and its two end pixels show that neither edge is cut off.
    const std::span<const uint8_t> last = d.pixelRow(347);
    ASSERT_EQ(last.size(), 720u);
    EXPECT_EQ(std::count(last.begin(), last.end(), uint8_t{1}), 2);
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(last[719], 1);
    EXPECT_EQ(std::count(d.pixelRow(346).begin(), d.pixelRow(346).end(), uint8_t{0}), 720);
    EXPECT_TRUE(d.pixelRow(348).empty());
    EXPECT_TRUE(d.pixelRow(-1).empty());
}

TEST(DisplayModes, TextOnTheGraphicsScreenDrawsIntoItsCellAndKeepsTheCharacter) {
    PcDisplay d(DisplayAdapter::EgaMono);
    ASSERT_TRUE(d.setMode(10));
    d.locate(2, 3);
    // Cells are 8 by 14 pixels in this mode, so cell (2, 3) begins at x = 2 * 8 = 16 and y = 1 *
    // 14 = 14. Even a blank repaints its cell, which puts out the pixel at (19, 17).
    d.setPixel(16 + 3, 14 + 3);  // inside cell (2, 3), erased by the character written there
    d.printChar(' ');
    EXPECT_FALSE(d.pixel(19, 17));
    EXPECT_EQ(d.cell(2, 3).ch, ' ');
}

TEST(Pictures, CopyAndDrawBackOverwriteTheRectangleOnly) {
    PcDisplay d(DisplayAdapter::Cga);
    ASSERT_TRUE(d.setMode(2));
    d.setPixel(3, 4);
    d.setPixel(636, 180);
    d.setPixel(100, 100);
    PlotCapture store{};
    ASSERT_TRUE(d.copyToPicture(3, 4, 636, 180, store));
    // The picture begins with its width and height in pixels, both corners included: 636 - 3 + 1 =
    // 634 and 180 - 4 + 1 = 177.
    EXPECT_EQ(store[0], 634);
    EXPECT_EQ(store[1], 177);
    // With the screen cleared, the three pixels expected below can only come from the picture.
    d.clearScreen();
    d.setPixel(0, 0);    // outside the rectangle: stays
    d.setPixel(50, 50);  // inside and off in the picture: overwritten
    d.drawPicture(3, 4, store);
    EXPECT_TRUE(d.pixel(3, 4));
    EXPECT_TRUE(d.pixel(636, 180));
    EXPECT_TRUE(d.pixel(100, 100));
    EXPECT_TRUE(d.pixel(0, 0));
    EXPECT_FALSE(d.pixel(50, 50));
}

TEST(Pictures, ARectangleOverTheScreensEdgesCopiesItsPixelsOnTheScreenAndDarkBeyond) {
    PcDisplay d(DisplayAdapter::Cga);
    ASSERT_TRUE(d.setMode(2));
    d.setPixel(0, 0);
    d.setPixel(639, 199);
    PlotCapture corner{};
    // Columns -3..1 and rows -2..1 of a 5x4 picture: the screen's pixel (0, 0) is its (3, 2).
    ASSERT_TRUE(d.copyToPicture(-3, -2, 1, 1, corner));
    // The size takes the first 4 bytes and the rows follow, padded to whole bytes with the
    // leftmost pixel in the highest bit. Five columns need one byte per row, so picture pixel (3,
    // 2) is 0x80 >> 3 = 0x10 in byte 2.
    const auto* bytes = reinterpret_cast<const uint8_t*>(corner.data()) + 4;
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0);
    PlotCapture farCorner{};
    // Columns 637..644 and rows 198..201: the screen's pixel (639, 199) is its (2, 1).
    ASSERT_TRUE(d.copyToPicture(637, 198, 644, 201, farCorner));
    const auto* far = reinterpret_cast<const uint8_t*>(farCorner.data()) + 4;
    EXPECT_EQ(far[0], 0);
    EXPECT_EQ(far[1], 0x20);
    EXPECT_EQ(far[2], 0);
    EXPECT_EQ(far[3], 0);
}

// Random pixels and random rectangles over and past every edge of the screen:
// every bit of the picture is the pixel() of its place, dark off the screen.
TEST(Pictures, EveryBitOfACopyIsItsPixel) {
    // The fixed seed repeats the same number sequence, so a failing rectangle can be reproduced.
    std::mt19937 random(7);
    for (const auto& [adapter, mode] : {std::pair{DisplayAdapter::Cga, 2}, std::pair{DisplayAdapter::Hercules, 3},
                                        std::pair{DisplayAdapter::Ega, 9}}) {
        PcDisplay d(adapter);
        ASSERT_TRUE(d.setMode(mode));
        const int width = d.pixelWidth();
        const int height = d.pixelHeight();
        // Repeated hits are harmless; about 28 percent of the pixels end up lit, enough of both
        // kinds to show a shifted bit.
        for (int i = 0; i < width * height / 3; ++i)
            d.setPixel(std::uniform_int_distribution<int>(0, width - 1)(random),
                       std::uniform_int_distribution<int>(0, height - 1)(random));
        for (int trial = 0; trial < 200; ++trial) {
            const int x1 = std::uniform_int_distribution<int>(-20, width + 5)(random);
            const int y1 = std::uniform_int_distribution<int>(-5, height + 5)(random);
            const int x2 = x1 + std::uniform_int_distribution<int>(0, 90)(random);
            const int y2 = y1 + std::uniform_int_distribution<int>(0, 30)(random);
            PlotCapture store{};
            ASSERT_TRUE(d.copyToPicture(x1, y1, x2, y2, store));
            const auto* bytes = reinterpret_cast<const uint8_t*>(store.data()) + 4;
            // The width is x2 - x1 + 1, rounded up to whole bytes: a difference of 90 is 91
            // columns, and 98 / 8 gives 12 bytes.
            const int rowBytes = (x2 - x1 + 8) / 8;
            int wrong = 0;
            for (int r = 0; r <= y2 - y1; ++r)
                for (int c = 0; c < rowBytes * 8; ++c) {
                    const bool bit = (bytes[r * rowBytes + c / 8] >> (7 - c % 8)) & 1;
                    // The column loop also covers the padding bits, which must be dark even where
                    // the screen pixel beyond x2 is lit. Mismatches are counted so that a bad copy
                    // gives one message instead of thousands.
                    wrong += bit != (c <= x2 - x1 && d.pixel(x1 + c, y1 + r));
                }
            ASSERT_EQ(wrong, 0) << "mode " << mode << ", (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
        }
    }
}

// The full screen would need 4 + 90 * 348 = 31324 bytes. The store does hold the framed area of
// this mode, which takes 4 + 90 * 309 = 27814.
TEST(Pictures, ARectangleThatDoesNotFitTheStoreIsRefused) {
    PcDisplay d(DisplayAdapter::Hercules);
    ASSERT_TRUE(d.setMode(3));
    PlotCapture store{};
    EXPECT_FALSE(d.copyToPicture(0, 0, 719, 347, store));
}

}  // namespace
