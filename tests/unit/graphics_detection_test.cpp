/*
 * Feeds raw terminal replies to extractReplies, which takes the replies it knows out of the byte
 * string, records them in TerminalReplies and leaves other bytes in place for the keys. From that
 * record chooseProtocol picks how images are sent and cellPixelSize works out the pixels of a
 * character cell. The order of the replies matters, and so does calling again with the same string
 * and record, because a reply may arrive in pieces.
 */
#include "platform/terminal/graphics_detection.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsDetection, RepliesOfAnXtermWithSixel) {
    TerminalReplies replies;
    // The 4 among the device attributes is what reports sixel. The two size replies agree, but the
    // first gives width before height and the second height before width.
    std::string bytes = "\x1b[?2;0;480;325S\x1b[4;325;480t\x1b[?63;1;2;4;6;9;15;22c";
    extractReplies(bytes, replies);
    EXPECT_TRUE(bytes.empty()) << bytes;
    EXPECT_TRUE(replies.deviceAttributes);
    EXPECT_TRUE(replies.sixel);
    EXPECT_FALSE(replies.kitty);
    EXPECT_EQ(chooseProtocol(GraphicsProtocol::Auto, false, replies), GraphicsProtocol::Sixel);
    // The terminal size has no pixels of its own here, so the cell comes from the replies: 480 /
    // 80 = 6 and 325 / 25 = 13.
    const PixelSize cell = cellPixelSize(replies, TerminalSize{80, 25, 0, 0});
    EXPECT_EQ(cell.width, 6);
    EXPECT_EQ(cell.height, 13);
}

TEST(GraphicsDetection, KittyOkBeforeDeviceAttributesMeansKitty) {
    TerminalReplies replies;
    std::string bytes = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
    extractReplies(bytes, replies);
    EXPECT_TRUE(replies.kitty);
    EXPECT_FALSE(replies.sixel);
    EXPECT_EQ(chooseProtocol(GraphicsProtocol::Auto, false, replies), GraphicsProtocol::Kitty);

    TerminalReplies late;
    // The same two replies the other way round: an OK that comes after the device attributes no
    // longer counts.
    std::string after = "\x1b[?62;c\x1b_Gi=31;OK\x1b\\";
    extractReplies(after, late);
    EXPECT_FALSE(late.kitty);
}

TEST(GraphicsDetection, TerminalWithoutImagesGetsTheMosaic) {
    TerminalReplies replies;
    std::string bytes = "\x1b[?1;2c";
    extractReplies(bytes, replies);
    EXPECT_EQ(chooseProtocol(GraphicsProtocol::Auto, false, replies), GraphicsProtocol::Mosaic);
    // A protocol asked for by name is kept even though no reply reports it; only Auto depends on
    // the replies.
    EXPECT_EQ(chooseProtocol(GraphicsProtocol::Sixel, false, replies), GraphicsProtocol::Sixel);
    EXPECT_TRUE(textOnlyTerminal("xterm-256color", true, false));
    EXPECT_TRUE(textOnlyTerminal("screen.xterm-256color", false, false));
    EXPECT_TRUE(textOnlyTerminal("linux", false, false));
    EXPECT_FALSE(textOnlyTerminal("xterm-256color", false, false));
    TerminalReplies sixel;
    sixel.sixel = true;
    // With the second argument true, Auto gives the mosaic although sixel was reported.
    EXPECT_EQ(chooseProtocol(GraphicsProtocol::Auto, true, sixel), GraphicsProtocol::Mosaic);
}

TEST(GraphicsDetection, KeysTypedDuringDetectionStayAndPartialRepliesWait) {
    TerminalReplies replies;
    std::string bytes = "q\x1b[A\x1b[?6";
    extractReplies(bytes, replies);
    // The unfinished reply stays in the string, since its rest may still come. Once "2;4c" is
    // added it is complete and goes, while the q and the cursor key before it remain.
    EXPECT_EQ(bytes, "q\x1b[A\x1b[?6");
    EXPECT_FALSE(replies.deviceAttributes);
    bytes += "2;4c";
    extractReplies(bytes, replies);
    EXPECT_EQ(bytes, "q\x1b[A");
    EXPECT_TRUE(replies.sixel);
}

TEST(GraphicsDetection, WindowSizeReplyAloneGivesTheCellSize) {
    // CSI 4 ; height ; width t from a terminal that answers neither the sixel geometry nor the window-size record.
    TerminalReplies replies;
    std::string bytes = "\x1b[4;325;480t\x1b[?62;c";
    extractReplies(bytes, replies);
    EXPECT_TRUE(bytes.empty()) << bytes;
    const PixelSize cell = cellPixelSize(replies, TerminalSize{80, 25, 0, 0});
    EXPECT_EQ(cell.width, 6);
    EXPECT_EQ(cell.height, 13);
}

TEST(GraphicsDetection, PixelSizeSourcesInOrderOfTrust) {
    TerminalReplies replies;
    replies.windowPixelWidth = 800;
    replies.windowPixelHeight = 500;
    // Each source gives a different result, which shows the one used: 1000 / 100 = 10 from the
    // window-size record, 800 / 100 = 8 from the window reply and 750 / 25 = 30 from the sixel
    // geometry, which goes before both. Without any source the size is 0.
    const TerminalSize size{100, 25, 1000, 600};
    EXPECT_EQ(cellPixelSize(replies, size).width, 10);  // the window-size record before CSI 14 t
    EXPECT_EQ(cellPixelSize(replies, TerminalSize{100, 25, 0, 0}).width, 8);
    replies.sixelGeometryWidth = 1200;
    replies.sixelGeometryHeight = 750;
    EXPECT_EQ(cellPixelSize(replies, size).height, 30);
    EXPECT_EQ(cellPixelSize(TerminalReplies{}, TerminalSize{80, 25, 0, 0}).width, 0);
}

// A lone Escape typed before a reply, then text that ends like a string: the
// Escape went to the keys with the first read and must not start a string
// with the second.
TEST(GraphicsDetection, BytesLeftForKeysAreNotScannedAgain) {
    const std::string first = "\x1b\x1b[?62;4c";
    const std::string second = "__2oK\x1b\\";
    TerminalReplies once;
    std::string whole = first + second;
    extractReplies(whole, once);
    TerminalReplies twice;
    std::string pieces = first;
    extractReplies(pieces, twice);
    pieces += second;
    // What is left of the first read is a lone Escape, and with the underscore now behind it the
    // two look like the start of a string. Both ways of reading must leave the same bytes.
    extractReplies(pieces, twice);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole, "\x1b__2oK\x1b\\");
    EXPECT_TRUE(twice.sixel);
}

TEST(GraphicsDetection, SizesBeyondBeliefArePassedOver) {
    TerminalReplies replies;
    replies.sixelGeometryWidth = 65535;
    replies.sixelGeometryHeight = 65535;
    replies.windowPixelWidth = 40;  // less than a pixel a cell
    replies.windowPixelHeight = 10;
    // The geometry is too large, so the next source is used: 480 / 80 = 6 and 325 / 25 = 13.
    const PixelSize fromWindowRecord = cellPixelSize(replies, TerminalSize{80, 25, 480, 325});
    EXPECT_EQ(fromWindowRecord.width, 6);
    EXPECT_EQ(fromWindowRecord.height, 13);
    EXPECT_EQ(cellPixelSize(replies, TerminalSize{80, 25, 0, 0}).width, 0);
    EXPECT_EQ(cellPixelSize(replies, TerminalSize{80, 25, 20000, 400}).width, 0);
    // The limit itself is still accepted.
    replies.sixelGeometryWidth = MAX_TERMINAL_PIXELS;
    replies.sixelGeometryHeight = MAX_TERMINAL_PIXELS;
    EXPECT_EQ(cellPixelSize(replies, TerminalSize{80, 25, 0, 0}).width, MAX_TERMINAL_PIXELS / 80);
}

}  // namespace
