#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pc_display.h"
#include "platform/terminal/bitmap_scaling.h"
#include "platform/terminal/braille_mosaic.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/image_screen.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/text_screen.h"
#include "tests/support/png_bitmap.h"
#include "tests/support/sixel_decoder.h"

namespace {

Bitmap randomBitmap(int w, int h, unsigned seed, double density) {
    std::mt19937 random(seed);
    std::bernoulli_distribution lit(density);
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (lit(random)) b.set(x, y);
    return b;
}

std::string picture(const Bitmap& b) {
    std::string text;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) text += b.lit(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

TEST(TerminalGraphics, ScalingKeepsEveryLitPixelAndLightsNothingElse) {
    // Each single lit pixel of a 640x350 screen must light exactly the target
    // pixels whose span covers it, whatever the target size.
    const int sizes[][2] = {{480, 325}, {640, 350}, {800, 500}, {160, 96}, {13, 7}};
    for (const auto& size : sizes) {
        for (const auto& spot : {std::pair{0, 0}, std::pair{639, 349}, std::pair{321, 161}, std::pair{3, 347}}) {
            Bitmap source(640, 350);
            source.set(spot.first, spot.second);
            const Bitmap scaled = scaleKeepingLitPixels(source, size[0], size[1]);
            int lit = 0;
            for (int y = 0; y < scaled.height; ++y) {
                for (int x = 0; x < scaled.width; ++x) {
                    const Span xs = sourceSpan(x, size[0], 640);
                    const Span ys = sourceSpan(y, size[1], 350);
                    const bool covers = spot.first >= xs.begin && spot.first < xs.end && spot.second >= ys.begin && spot.second < ys.end;
                    EXPECT_EQ(scaled.lit(x, y), covers) << size[0] << "x" << size[1] << " at " << x << "," << y;
                    lit += scaled.lit(x, y);
                }
            }
            EXPECT_GE(lit, 1) << "pixel " << spot.first << "," << spot.second << " lost at " << size[0] << "x" << size[1];
        }
    }
}

TEST(TerminalGraphics, SourceSpansCoverEverySourcePixel) {
    for (int targets : {1, 7, 96, 350, 351, 1000}) {
        std::vector<int> covered(350, 0);
        for (int t = 0; t < targets; ++t) {
            const Span s = sourceSpan(t, targets, 350);
            ASSERT_LT(s.begin, s.end);
            for (int k = s.begin; k < s.end; ++k) covered[static_cast<size_t>(k)] = 1;
        }
        for (int k = 0; k < 350; ++k) EXPECT_TRUE(covered[static_cast<size_t>(k)]) << "source " << k << " of " << targets;
    }
}

TEST(TerminalGraphics, SixelImageDecodesToThePicture) {
    for (const auto& [w, h] : {std::pair{17, 13}, std::pair{480, 325}, std::pair{6, 6}}) {
        const Bitmap b = randomBitmap(w, h, 7u + static_cast<unsigned>(w), 0.2);
        SixelCanvas canvas(w, h);
        ASSERT_TRUE(canvas.paint(encodeSixel(b)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(canvas.at(x, y), b.lit(x, y) ? 1 : 0) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(TerminalGraphics, SixelUsesDisplayModeGeometryAndRunLengths) {
    const Bitmap blank(480, 325);
    const std::string sixel = encodeSixel(blank);
    EXPECT_EQ(sixel.rfind("\x1bP9;1q\"1;1;480;325", 0), 0u) << sixel.substr(0, 30);
    EXPECT_LT(sixel.size(), 1000u) << "an empty screen should compress to runs";
}

TEST(TerminalGraphics, KittyImageIsThePngOfThePicture) {
    const Bitmap b = randomBitmap(50, 40, 11, 0.3);
    EXPECT_EQ(picture(bitmapFromPng(encodePng(b))), picture(b));

    const std::string command = encodeKittyImage(b, 105);
    EXPECT_EQ(command.rfind("\x1b_Ga=d,d=I,i=105,q=2\x1b\\\x1b_Ga=T,f=100,i=105,q=2,C=1,m=0;", 0), 0u) << command.substr(0, 80);
}

TEST(TerminalGraphics, KittyLargeImageGoesInChunks) {
    const Bitmap b = randomBitmap(400, 300, 5, 0.5);
    const std::string command = encodeKittyImage(b, 101);
    size_t chunks = 0;
    for (size_t at = command.find("\x1b_G"); at != std::string::npos; at = command.find("\x1b_G", at + 1)) ++chunks;
    EXPECT_GT(chunks, 3u);
    EXPECT_NE(command.find("m=1;"), std::string::npos);
    EXPECT_NE(command.find("\x1b_Gm=0;"), std::string::npos);
}

TEST(TerminalGraphics, KittyPayloadOfWholeChunksEndsWithTheLastFullChunk) {
    // Random pixels do not compress, so the payload grows steadily with the height:
    // the first height whose base64 payload is a whole number of 4096-character chunks.
    Bitmap b;
    size_t payload = 0;
    for (int height = 1; height < 2000 && (payload == 0 || payload % 4096 != 0); ++height) {
        b = randomBitmap(64, height, 3, 0.5);
        payload = (encodePng(b).size() + 2) / 3 * 4;
    }
    ASSERT_EQ(payload % 4096, 0u);
    const std::string command = encodeKittyImage(b, 7);
    std::vector<std::string> more;  // the m= key of each chunk
    size_t sent = 0;
    for (size_t at = command.find("\x1b_G", 1); at != std::string::npos; at = command.find("\x1b_G", at + 1)) {
        const size_t data = command.find(';', at);
        const size_t end = command.find("\x1b\\", data);
        const size_t m = command.find("m=", at);
        more.push_back(command.substr(m, 3));
        EXPECT_GT(end - data - 1, 0u) << "chunk " << more.size() << " is empty";
        sent += end - data - 1;
    }
    EXPECT_EQ(sent, payload);
    ASSERT_EQ(more.size(), payload / 4096);
    EXPECT_EQ(more.back(), "m=0");
    for (size_t i = 0; i + 1 < more.size(); ++i) EXPECT_EQ(more[i], "m=1") << "chunk " << i + 1;
}

// A spot-diagram-like screen: the frame and the bar in the text layer, and a spot.
PcDisplay plotScreen() {
    PcDisplay d;
    EXPECT_TRUE(d.setMode(9));
    d.locate(1, 1);
    d.printChar(218);
    for (int i = 0; i < 78; ++i) d.printChar(196);
    d.printChar(191);
    d.locate(25, 1);
    d.print("   \x1aLoad\x1b New ");
    for (int y = 155; y < 168; ++y)
        for (int x = 310; x < 330; ++x)
            if ((x + y) % 3 == 0) d.setPixel(x, y);
    return d;
}

TEST(TerminalGraphics, MosaicDrawsDotsTextLayerAndBar) {
    PcDisplay d = plotScreen();
    d.setPixel(5, 20);  // a lone pixel near the left edge, row 2
    const CellFrame frame = mosaicFrame(d, 80, 25);
    EXPECT_EQ(frame.at(1, 1).ch, U'┌');
    EXPECT_EQ(frame.at(1, 40).ch, U'─');
    EXPECT_EQ(frame.at(25, 4).ch, U'→');
    EXPECT_EQ(frame.at(25, 5).ch, U'L');
    // Pixel (5, 20): braille column 2*80*5/640 = 1 (right half of cell 1), row 4*24*20/336 = 5 (cell 2, dot row 1).
    EXPECT_EQ(frame.at(2, 1).ch, static_cast<char32_t>(0x2800 + 0x10));
    // The spot (pixels 310..329, 155..167) lights braille columns 77..82 and
    // dot rows 44..47: cells 39..42 of row 12, and nothing else below row 2.
    for (int r = 3; r <= 24; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool braille = frame.at(r, c).ch >= 0x2801 && frame.at(r, c).ch <= 0x28ff;
            EXPECT_EQ(braille, r == 12 && c >= 39 && c <= 42) << "row " << r << " column " << c;
        }
    }
    EXPECT_FALSE(frame.cursorVisible);
}

TEST(TerminalGraphics, MosaicKeepsPlotPixelsDrawnOverText) {
    PcDisplay d = plotScreen();
    // A pixel inside the frame's top-left corner cell, where the glyph is dark.
    int freeX = -1;
    for (int x = 0; x < 8 && freeX < 0; ++x)
        if (!d.pixel(x, 1)) freeX = x;
    ASSERT_GE(freeX, 0);
    const Bitmap before = plotPixels(d);
    EXPECT_FALSE(before.lit(freeX, 1));
    d.setPixel(freeX, 1);
    EXPECT_TRUE(plotPixels(d).lit(freeX, 1));
    // The corner glyph's own pixels are text, not plot.
    int glyphPixels = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            if (d.pixel(x, y) && !(x == freeX && y == 1)) {
                ++glyphPixels;
                EXPECT_FALSE(before.lit(x, y)) << x << "," << y;
            }
    EXPECT_GT(glyphPixels, 0);
}

TEST(TerminalGraphics, MosaicFillsALargerTerminalWithFinerDots) {
    PcDisplay d = plotScreen();
    const CellFrame frame = mosaicFrame(d, 160, 50);
    // Each text cell covers 2x2 terminal cells: the frame's lines continue over them.
    EXPECT_EQ(frame.at(1, 1).ch, U'┌');
    EXPECT_EQ(frame.at(1, 2).ch, U'─');
    EXPECT_EQ(frame.at(2, 1).ch, U'│');
    EXPECT_EQ(frame.at(1, 100).ch, U'─');
    EXPECT_EQ(frame.at(1, 159).ch, U'┐');
    EXPECT_EQ(frame.at(2, 159).ch, U'│');
    EXPECT_EQ(frame.at(50, 5).ch, U'L');  // row 25 as text on the last row
    // The spot now covers twice as many cells each way: columns 78..83, rows 23..25.
    int spotCells = 0;
    for (int r = 2; r <= 49; ++r)
        for (int c = 1; c <= 160; ++c)
            if (frame.at(r, c).ch > 0x2800 && frame.at(r, c).ch <= 0x28ff) {
                ++spotCells;
                EXPECT_TRUE(r >= 22 && r <= 25 && c >= 77 && c <= 84) << "row " << r << " column " << c;
            }
    EXPECT_GE(spotCells, 8);
}

TEST(TerminalGraphics, HalfBlockMosaicForTheLinuxConsole) {
    PcDisplay d = plotScreen();
    // Dot row of pixel row y: y * 48 / 336.
    d.setPixel(5, 20);    // dot row 2: the top half of row 2
    d.setPixel(639, 30);  // dot row 4: the top half of row 3
    d.setPixel(639, 44);  // dot row 6: the top half of row 4
    d.setPixel(639, 52);  // dot row 7: the bottom half of row 4
    const CellFrame frame = mosaicFrame(d, 80, 25, MosaicDots::HalfBlocks);
    EXPECT_EQ(frame.at(1, 1).ch, U'┌');
    EXPECT_EQ(frame.at(2, 1).ch, U'▀');
    EXPECT_EQ(frame.at(3, 80).ch, U'▀');
    EXPECT_EQ(frame.at(4, 80).ch, U'█');
    EXPECT_EQ(frame.at(12, 40).ch == U'▀' || frame.at(12, 40).ch == U'▄' || frame.at(12, 40).ch == U'█', true);
    EXPECT_EQ(frame.at(20, 20).ch, U' ');
}

TEST(TerminalGraphics, BrailleDotOrder) {
    bool dots[2][4] = {};
    EXPECT_EQ(brailleCell(dots), U' ');
    dots[0][0] = true;
    EXPECT_EQ(brailleCell(dots), U'\u2801');
    dots[1][3] = true;
    EXPECT_EQ(brailleCell(dots), U'\u2881');
    bool all[2][4] = {{true, true, true, true}, {true, true, true, true}};
    EXPECT_EQ(brailleCell(all), U'\u28ff');
}

// Row 25 goes as text: a highlight move in the graphics bar sends no image,
// only the few changed cells, in either protocol.
TEST(TerminalGraphics, BarHighlightMoveSendsTextNotAnImage) {
    for (GraphicsProtocol protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
        PcDisplay d = plotScreen();
        ImageScreen images(protocol, 6, 13);
        FrameWriter writer;
        const std::string whole = imageScreenUpdate(writer, images, d, 80, 25);
        EXPECT_EQ(images.update(d), "");
        d.locate(25, 1);
        d.print("    Load \x1aNew\x1b");
        EXPECT_EQ(images.update(d), "");
        const std::string bar = imageScreenUpdate(writer, images, d, 80, 25);
        EXPECT_NE(bar.find("Load"), std::string::npos);
        EXPECT_NE(bar.find("\u2192New\u2190"), std::string::npos);
        EXPECT_LT(bar.size(), 100u) << "bar redraw " << bar.size() << " bytes, whole " << whole.size();
    }
}

TEST(TerminalGraphics, ImageFrameHasTheBarAsTextAndBlankCellsUnderTheImage) {
    const PcDisplay d = plotScreen();
    const CellFrame frame = imageScreenFrame(d, 90, 30);
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 90; ++c) ASSERT_EQ(frame.at(r, c).ch, U' ') << r << "," << c;
    EXPECT_EQ(frame.at(25, 4).ch, U'→');
    EXPECT_EQ(frame.at(25, 5).ch, U'L');
    EXPECT_EQ(frame.at(25, 5).fg, 15);
    EXPECT_FALSE(frame.cursorVisible);
}

// Every change goes as one whole image of text rows 1 to 24, placed at the top left.
TEST(TerminalGraphics, ChangedPictureIsSentWholeFromTheTopLeft) {
    for (GraphicsProtocol protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
        PcDisplay d = plotScreen();
        ImageScreen images(protocol, 6, 13);
        EXPECT_FALSE(images.update(d).empty());
        EXPECT_EQ(images.picture(d).height, 24 * 13);
        for (int y = 100; y < 110; ++y) d.setPixel(100, y);
        const std::string next = images.update(d);
        EXPECT_EQ(next.rfind("\x1b[H\x1b", 0), 0u);
        const Bitmap expected = images.picture(d);
        ASSERT_TRUE(expected.lit(75, 100 * 13 / 14));
        if (protocol == GraphicsProtocol::Kitty) {
            EXPECT_EQ(next.find("a=T"), next.rfind("a=T")) << "one image";
            continue;
        }
        SixelCanvas canvas(480, 24 * 13);
        ASSERT_TRUE(canvas.paint(next.substr(3)));
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) ASSERT_EQ(canvas.at(x, y), expected.lit(x, y) ? 1 : 0) << x << "," << y;
    }
}

}  // namespace
