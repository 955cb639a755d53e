// The bitmap glyphs: text characters are lit, distinct and apart from their
// neighbours; line-drawing characters meet at the cell edges so that boxes
// connect, also on the display in every graphics mode.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/glyph_font.h"
#include "platform/pc_display.h"
#include "platform/png_writer.h"

namespace {

// The cell heights that have glyphs; any test that loops over them runs once for each. A height
// outside this pair, such as 16, must give blank rows.
constexpr std::array<int, 2> HEIGHTS{8, 14};

// Collects the rows from top to bottom, one byte a row with bit 7 as the leftmost pixel, so that
// whole glyphs can be compared as vectors.
std::vector<uint8_t> glyph(uint8_t ch, int height) {
    std::vector<uint8_t> rows;
    for (int r = 0; r < height; ++r) rows.push_back(glyphRow(ch, r, height));
    return rows;
}

// Draws the glyph for failure messages, one text line a row. Bits are read from 7 down to 0, so a
// row of 0x08 comes out as "....X...".
std::string art(uint8_t ch, int height) {
    std::string text;
    for (uint8_t bits : glyph(ch, height)) {
        for (int x = 0; x < 8; ++x) text += (bits >> (7 - x)) & 1 ? 'X' : '.';
        text += '\n';
    }
    return text;
}

bool lit(uint8_t ch, int x, int y, int height) { return (glyphRow(ch, y, height) >> (7 - x)) & 1; }

// The pixels of column x from top to bottom, as a row of bits.
uint32_t columnBits(uint8_t ch, int x, int height) {
    // Each step shifts the earlier rows up, so row y ends at bit height - 1 - y: at height 8, a
    // pixel in row 4 gives 0x08. Later tests turn bits back into rows by the same formula.
    uint32_t bits = 0;
    for (int y = 0; y < height; ++y) bits = bits << 1 | (lit(ch, x, y, height) ? 1u : 0u);
    return bits;
}

TEST(GlyphFont, PrintableAsciiIsLitAndKeepsItsLeftColumnFree) {
    for (int height : HEIGHTS) {
        // Starts after the space, which has to be blank and would fail the test for lit pixels.
        for (int ch = 33; ch <= 126; ++ch) {
            const auto c = static_cast<uint8_t>(ch);
            int litPixels = 0;
            for (uint8_t bits : glyph(c, height)) litPixels += std::popcount(bits);
            EXPECT_GT(litPixels, 0) << "'" << char(ch) << "' at height " << height;
            if (ch == '_') continue;  // underscores join up into a line
            EXPECT_EQ(columnBits(c, 0, height), 0u) << "'" << char(ch) << "' touches its left neighbour\n"
                                                    << art(c, height);
        }
    }
}

TEST(GlyphFont, SpaceNulAndCharactersWithoutAGlyphAreBlank) {
    for (int height : HEIGHTS)
        for (uint8_t ch : {uint8_t{0}, uint8_t{' '}, uint8_t{1}, uint8_t{255}})
            EXPECT_EQ(glyph(ch, height), std::vector<uint8_t>(static_cast<size_t>(height), 0)) << int(ch);
}

TEST(GlyphFont, RowsOutsideTheCellAndOtherCellHeightsAreBlank) {
    for (int height : HEIGHTS) {
        // Character 219 is solid in its first and last row, as the checks below confirm, so a zero
        // here comes from the row being out of range and not from an empty glyph.
        EXPECT_EQ(glyphRow(219, -1, height), 0);
        EXPECT_EQ(glyphRow(219, height, height), 0);
        EXPECT_EQ(glyphRow(219, 100, height), 0);
    }
    // Row 0 exists at every height, so only the unknown height can make this blank.
    EXPECT_EQ(glyphRow(219, 0, 16), 0);
    EXPECT_EQ(glyphRow(219, 0, 8), 0xFF);
    EXPECT_EQ(glyphRow(219, 13, 14), 0xFF);
}

TEST(GlyphFont, EveryPrintableAsciiCharacterHasItsOwnGlyph) {
    // The space takes part too: no other character may be as blank as it is. Since b starts above
    // a, each pair is compared once.
    for (int height : HEIGHTS)
        for (int a = 32; a <= 126; ++a)
            for (int b = a + 1; b <= 126; ++b)
                EXPECT_NE(glyph(static_cast<uint8_t>(a), height), glyph(static_cast<uint8_t>(b), height))
                    << "'" << char(a) << "' and '" << char(b) << "' at height " << height << "\n"
                    << art(static_cast<uint8_t>(a), height);
}

TEST(GlyphFont, ArrowsPointTheirWay) {
    for (int height : HEIGHTS) {
        const std::vector<uint8_t> right = glyph(26, height);
        std::vector<uint8_t> mirrored;
        for (uint8_t bits : right) {
            uint8_t reversed = 0;
            // Moves bit x to bit 7 - x, so 0x10 becomes 0x08. The left arrow must be this exact
            // mirror image of the right one, row for row.
            for (int x = 0; x < 8; ++x) reversed = static_cast<uint8_t>(reversed | (((bits >> x) & 1) << (7 - x)));
            mirrored.push_back(reversed);
        }
        EXPECT_EQ(glyph(27, height), mirrored) << art(27, height);
        // Off the shaft, the head of → lies in the right half of the cell.
        int shaftRows = 0;
        for (uint8_t bits : right) {
            // A row with five or more lit pixels counts as the shaft, and there must be exactly
            // one. In the other rows the high four bits, which are the left half, have to be
            // clear.
            if (std::popcount(bits) >= 5) ++shaftRows;
            else EXPECT_EQ(bits & 0xF0, 0) << art(26, height);
        }
        EXPECT_EQ(shaftRows, 1) << art(26, height);
    }
}

// Single and double line positions, taken from │ ─ ║ ═ themselves.
struct LinePlaces {
    uint8_t singleColumnBits;  // a row of │
    uint8_t doubleColumnBits;  // a row of ║
    uint32_t singleRowBits;    // column 0 of ─
    uint32_t doubleRowBits;    // column 0 of ═
};

LinePlaces linePlaces(int height) {
    // One row or one column is enough to place a line, because the straight-line test checks that
    // the line characters keep to that place across the whole cell.
    return {glyphRow(179, 0, height), glyphRow(186, 0, height), columnBits(196, 0, height), columnBits(205, 0, height)};
}

TEST(GlyphFont, StraightLinesRunThroughTheWholeCellAtTheirPlace) {
    for (int height : HEIGHTS) {
        const LinePlaces lines = linePlaces(height);
        // These stop the test at once, since everything after them shifts the single line's bit
        // and means nothing if there are no bits or several.
        ASSERT_EQ(std::popcount(lines.singleColumnBits), 1) << art(179, height);
        ASSERT_EQ(std::popcount(lines.singleRowBits), 1) << art(196, height);
        // Double lines lie one pixel either side of the single line.
        const uint8_t column = lines.singleColumnBits;
        // For a column of 0x08 this is 0x10 | 0x04 = 0x14. The shifts are done in int, so the mask
        // brings the result back to the eight pixels of a row.
        EXPECT_EQ(lines.doubleColumnBits, (column << 1 | column >> 1) & 0xFF) << art(186, height);
        const uint32_t row = lines.singleRowBits;
        EXPECT_EQ(lines.doubleRowBits, row << 1 | row >> 1) << art(205, height);
        for (int r = 0; r < height; ++r) {
            EXPECT_EQ(glyphRow(179, r, height), column) << art(179, height);
            EXPECT_EQ(glyphRow(186, r, height), lines.doubleColumnBits) << art(186, height);
            // Undoes the packing of columnBits: row r is bit height - 1 - r.
            const bool onSingleRow = (row >> (height - 1 - r)) & 1;
            const bool onDoubleRow = (lines.doubleRowBits >> (height - 1 - r)) & 1;
            EXPECT_EQ(glyphRow(196, r, height), onSingleRow ? 0xFF : 0) << art(196, height);
            EXPECT_EQ(glyphRow(205, r, height), onDoubleRow ? 0xFF : 0) << art(205, height);
        }
        // The vertical line sits in the middle of a 9-pixel cell, the horizontal just below the middle row.
        EXPECT_EQ(column, 0x08);
        // At height 8 this is 1 << 3, row 4; at height 14 it is 1 << 6, row 7.
        EXPECT_EQ(row, 1u << (height - 1 - height / 2));
    }
}

// Arm weights of every box-drawing character: 0 none, 1 single, 2 double.
struct Arms {
    uint8_t ch;
    int up, down, left, right;
};

// One entry for each code from 179 to 218, in order and without a gap. For example, 213 has a
// single arm down and a double arm to the right.
constexpr std::array<Arms, 40> BOX_ARMS{{
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
}};

TEST(GlyphFont, BoxCharactersMeetEveryNeighbourAtTheSameLines) {
    for (int height : HEIGHTS) {
        const LinePlaces lines = linePlaces(height);
        // Gives the pixels an arm of this weight must light in the top or bottom row of the cell;
        // no arm means an empty row.
        auto vertical = [&](int weight) -> uint8_t {
            return weight == 0 ? 0 : weight == 1 ? lines.singleColumnBits : lines.doubleColumnBits;
        };
        // The same for the left or right column, in the bit order of columnBits.
        auto horizontal = [&](int weight) -> uint32_t {
            return weight == 0 ? 0 : weight == 1 ? lines.singleRowBits : lines.doubleRowBits;
        };
        for (const Arms& a : BOX_ARMS) {
            const std::string shown = "character " + std::to_string(a.ch) + " at height " + std::to_string(height) +
                                      "\n" + art(a.ch, height);
            // Only the four edges are compared, because that is where neighbours touch: two cells
            // join if both light the same places. At height 8, character 213 must have an empty
            // top row, 0x08 at the bottom, an empty left column and 0x14 in the right one, which
            // is rows 3 and 5.
            EXPECT_EQ(glyphRow(a.ch, 0, height), vertical(a.up)) << shown;
            EXPECT_EQ(glyphRow(a.ch, height - 1, height), vertical(a.down)) << shown;
            EXPECT_EQ(columnBits(a.ch, 0, height), horizontal(a.left)) << shown;
            EXPECT_EQ(columnBits(a.ch, 7, height), horizontal(a.right)) << shown;
        }
    }
}

TEST(GlyphFont, SingleLineCharactersAreJoinedArmsAndNothingElse) {
    for (int height : HEIGHTS) {
        // The leading zeros of a row byte are the x of its leftmost lit pixel: 0x08 gives 4.
        const int column = std::countl_zero(glyphRow(179, 0, height));
        // The lowest set bit belongs to the lowest lit row. At height 14, 1 << 6 gives 13 - 6 =
        // row 7.
        const int row = height - 1 - std::countr_zero(columnBits(196, 0, height));
        for (const Arms& a : BOX_ARMS) {
            // The rule below knows one line each way, so characters with any double arm are left
            // to the edge test.
            if (a.up == 2 || a.down == 2 || a.left == 2 || a.right == 2) continue;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Both comparisons include the crossing point, so any arm lights it. At height
                    // 8, character 218 with its arms down and right must light (4, 4) to (4, 7)
                    // and (4, 4) to (7, 4), and no other pixel.
                    const bool expected = (x == column && ((a.up && y <= row) || (a.down && y >= row))) ||
                                          (y == row && ((a.left && x <= column) || (a.right && x >= column)));
                    EXPECT_EQ(lit(a.ch, x, y, height), expected)
                        << "pixel (" << x << ", " << y << ") of character " << int(a.ch) << "\n"
                        << art(a.ch, height);
                }
            }
        }
    }
}

struct GraphicsMode {
    int mode;
    DisplayAdapter adapter;
    int captureLeft, captureTop, captureRight, captureBottom;  // the picture store's rectangle, or -1
};

constexpr std::array<GraphicsMode, 3> GRAPHICS_MODES{{
    {10, DisplayAdapter::EgaMono, -1, -1, -1, -1},
    {3, DisplayAdapter::Hercules, 3, 7, 716, 315},
    {2, DisplayAdapter::Cga, 3, 4, 636, 180},
}};

// Draws the pixels from (x0, y0) to (x1, y1), both corners included, for the failure messages of
// the frame test.
std::string screenArt(const PcDisplay& d, int x0, int y0, int x1, int y1) {
    std::string text;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) text += d.pixel(x, y) ? 'X' : '.';
        text += '\n';
    }
    return text;
}

// The frame every plot is drawn in, plus the character set for a look at the
// glyphs; the screen goes to a PNG in the test's temporary directory.
void drawFrameAndCharacters(PcDisplay& d) {
    d.locate(1, 1);
    d.printChar(218);
    // With the two corners these 78 characters fill columns 1 to 80.
    for (int i = 0; i < 78; ++i) d.printChar(196);
    d.printChar(191);
    for (int row = 2; row <= 22; ++row) {
        d.locate(row, 1);
        d.printChar(179);
        d.locate(row, 80);
        d.printChar(179);
    }
    d.locate(23, 1);
    d.printChar(192);
    for (int i = 0; i < 78; ++i) d.printChar(196);
    d.printChar(217);
    for (int ch = 0; ch < 256; ++ch) {
        // Puts 32 characters on a line with a free cell between them and a free row between lines.
        // Code 0 goes to row 3, column 4 and code 255 to row 17, column 66, so the set stays
        // inside the frame.
        d.locate(3 + ch / 32 * 2, 4 + ch % 32 * 2);
        d.printChar(static_cast<uint8_t>(ch));
    }
    // These 70 characters end in column 73, short of the frame's right line in column 80. The
    // pairs at the end are characters that are easily confused.
    d.locate(20, 4);
    d.print("The quick brown fox jumps over the lazy dog. 0O 1lI 5S 8B (ok) [x] {y}");
}

TEST(GlyphFontOnDisplay, PlotFrameLinesAreUnbrokenAndInsideThePictureRectangle) {
    for (const GraphicsMode& m : GRAPHICS_MODES) {
        PcDisplay d(m.adapter);
        ASSERT_TRUE(d.setMode(m.mode));
        drawFrameAndCharacters(d);
        const std::string png = testing::TempDir() + "glyph_sheet_mode_" + std::to_string(m.mode) + ".png";
        EXPECT_TRUE(writeDisplayPng(d, png));
        // Puts the picture's path in the test report, so that it can be found and looked at.
        RecordProperty("sheet_mode_" + std::to_string(m.mode), png);

        const int width = d.cellWidth();
        const int height = d.cellHeight();
        // The line's place in the cell is measured from the font itself, as the frame is made of
        // characters 179 and 196.
        const int lineX = std::countl_zero(glyphRow(179, 0, height));
        const int lineY = height - 1 - std::countr_zero(columnBits(196, 0, height));
        const int left = lineX;
        // Column 80 starts 79 cells from the left and row 23 starts 22 cells from the top. With
        // cells of 8 by 8 the right line is at 632 + 4 = 636 and the bottom one at 176 + 4 = 180,
        // exactly the limits of the Cga entry.
        const int right = 79 * width + lineX;
        const int top = lineY;
        const int bottom = 22 * height + lineY;
        // Runs over every pixel, also where cells meet. A glyph row has only eight pixels, so in a
        // cell nine wide the display has to continue the line through the ninth.
        for (int x = left; x <= right; ++x) {
            ASSERT_TRUE(d.pixel(x, top) && d.pixel(x, bottom))
                << "mode " << m.mode << " x " << x << "\n"
                << screenArt(d, x - 12, top - 2, x + 12, top + 2);
        }
        for (int y = top; y <= bottom; ++y) {
            ASSERT_TRUE(d.pixel(left, y) && d.pixel(right, y))
                << "mode " << m.mode << " y " << y << "\n"
                << screenArt(d, left - 2, y - 4, left + 2, y + 4);
        }
        // One pixel outside the frame, just below its top left corner and just above its bottom
        // right one, the screen must be dark: the side lines are not thicker than measured.
        EXPECT_FALSE(d.pixel(left - 1, top + 1)) << "mode " << m.mode;
        EXPECT_FALSE(d.pixel(right + 1, bottom - 1)) << "mode " << m.mode;
        // A negative left edge marks a mode without a rectangle to check. The limits are
        // inclusive, so a line may lie on them.
        if (m.captureLeft >= 0) {
            EXPECT_GE(left, m.captureLeft);
            EXPECT_GE(top, m.captureTop);
            EXPECT_LE(right, m.captureRight);
            EXPECT_LE(bottom, m.captureBottom);
        }
    }
}

}  // namespace
