/*
 * Checks the path from a PcDisplay to a terminal: textScreenFrame turns the display into a frame
 * of cells, FrameWriter turns the frame into escape sequences, and AnsiScreen plays those back so
 * a test can read characters, colours and cursor. The writer remembers the frame it last sent, so
 * a test keeps one writer across its updates and applies each update to the screen in order. A
 * skipped update would leave the screen behind what the writer assumes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/text_screen.h"
#include "tests/support/ansi_screen.h"

namespace {

// The colours stay set on the display afterwards, so later printing inherits them unless it sets
// its own.
void writeAt(PcDisplay& d, int row, int column, const std::string& text, int fg, int bg) {
    d.locate(row, column);
    d.setColours(fg, bg);
    d.print(text);
}

// The text menu bar with item `highlighted` (1..12) drawn as the menu does.
void drawBar(PcDisplay& d, int highlighted) {
    static const char* labels[] = {"Load", "New", "Enter", "Trace", "Focus", "Disp", "Plot", "Airy", "Call", "Save", "Help", "Quit"};
    static const int columns[] = {5, 11, 16, 23, 30, 37, 43, 49, 55, 61, 67, 73};
    for (int i = 0; i < 12; ++i) {
        const std::string label = labels[i];
        // `highlighted` counts from 1 and i from 0: drawBar(d, 2) matches at i = 1, which is New
        // at column 11.
        if (i + 1 == highlighted) {
            writeAt(d, 23, columns[i], label, 0, 7);
        } else {
            // An item that isn't highlighted has a white first letter and a light grey rest, so
            // moving the highlight off it must restore two colours.
            writeAt(d, 23, columns[i], label.substr(0, 1), 15, 0);
            writeAt(d, 23, columns[i] + 1, label.substr(1), 7, 0);
        }
    }
    d.setColours(7, 0);
}

TEST(TerminalTextFrames, ColoursAndCharactersReachTheTerminal) {
    PcDisplay d;
    writeAt(d, 1, 1, "\xda\xc4\xbf\x1a\x1b", 15, 0);
    writeAt(d, 2, 1, "B", 1, 0);    // blue
    writeAt(d, 2, 2, "R", 4, 0);    // red
    writeAt(d, 2, 3, "Y", 14, 0);   // yellow
    writeAt(d, 2, 4, "b", 3, 6);    // cyan on brown
    writeAt(d, 2, 5, "k", 20, 1);   // blinking red on blue
    writeAt(d, 2, 6, "g", 8, 7);    // dark grey on light grey
    FrameWriter writer;
    AnsiScreen screen(80, 25);
    screen.apply(writer.update(textScreenFrame(d, 80, 25)));
    // The five glyphs take three bytes each in UTF-8, hence 15 bytes for five columns.
    EXPECT_EQ(screen.rowText(1).substr(0, 15), "┌─┐→←") << screen.text();
    struct Expected {
        int column, fg, bg;
        bool blink;
    };
    // The display and ANSI number colours differently: blue is 1 here but 4 there, giving 34, and
    // red 4 gives 31. Bright colours use the 90s, so yellow 14 becomes 93. Foreground 20 is 16 +
    // 4, blink plus red.
    const Expected expected[] = {{1, 34, 40, false}, {2, 31, 40, false}, {3, 93, 40, false},
                                 {4, 36, 43, false}, {5, 31, 44, true}, {6, 90, 47, false}};
    for (const Expected& e : expected) {
        const AnsiCell& cell = screen.at(2, e.column);
        EXPECT_EQ(cell.fg, e.fg) << "column " << e.column;
        EXPECT_EQ(cell.bg, e.bg) << "column " << e.column;
        EXPECT_EQ(cell.blink, e.blink) << "column " << e.column;
    }
    EXPECT_EQ(screen.at(25, 80).bg, 40);  // every cell is painted black, not left to the terminal's default
}

TEST(TerminalTextFrames, OnlyChangedCellsAreRewritten) {
    PcDisplay d;
    writeAt(d, 3, 10, "design and analysis of reflecting telescopes", 7, 0);
    drawBar(d, 1);
    FrameWriter writer;
    AnsiScreen screen(80, 25);
    const std::string full = writer.update(textScreenFrame(d, 80, 25));
    screen.apply(full);
    EXPECT_TRUE(writer.update(textScreenFrame(d, 80, 25)).empty());

    drawBar(d, 2);
    const std::string move = writer.update(textScreenFrame(d, 80, 25));
    screen.apply(move);
    // The labels are plain ASCII, so display codes can be compared with Unicode directly.
    for (int c = 1; c <= 80; ++c) {
        const PcDisplay::Cell& cell = d.cell(23, c);
        EXPECT_EQ(screen.at(23, c).ch, static_cast<char32_t>(cell.ch)) << "column " << c;
    }
    EXPECT_EQ(screen.at(23, 11).bg, 47);  // New highlighted
    EXPECT_EQ(screen.at(23, 5).fg, 97);   // the L of Load white again
    EXPECT_EQ(move.find("Trace"), std::string::npos) << "unchanged items were sent again";
    EXPECT_LT(move.size(), 60u) << "highlight move sent " << move.size() << " bytes, full screen " << full.size();
}

TEST(TerminalTextFrames, CursorShowsWhereTheDisplayHasItAndAtColumn80PastTheEnd) {
    PcDisplay d;
    d.locate(23, 34);
    FrameWriter writer;
    AnsiScreen screen(80, 25);
    screen.apply(writer.update(textScreenFrame(d, 80, 25)));
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 34);

    // Six characters from column 75 fill columns 75 to 80. The display then reports column 81,
    // which the terminal doesn't have.
    d.locate(5, 75);
    d.print("abcdef");  // ends right after column 80
    ASSERT_EQ(d.cursorColumn(), 81);
    screen.apply(writer.update(textScreenFrame(d, 80, 25)));
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 80);

    ASSERT_TRUE(d.setMode(9));
    screen.apply(writer.update(textScreenFrame(d, 80, 25)));
    EXPECT_FALSE(screen.cursorVisible());
}

TEST(TerminalTextFrames, LargerTerminalShowsTheScreenTopLeftAndResizeRedrawsAll) {
    PcDisplay d;
    writeAt(d, 25, 1, "bottom", 7, 0);
    FrameWriter writer;
    AnsiScreen small(80, 25);
    small.apply(writer.update(textScreenFrame(d, 80, 25)));
    // The large screen starts without the earlier output, so "bottom", unchanged between the
    // frames, appears only if the writer resends everything.
    AnsiScreen large(100, 30);
    large.apply(writer.update(textScreenFrame(d, 100, 30)));  // a new size: everything again
    EXPECT_EQ(large.rowText(25).substr(0, 6), "bottom") << large.text();
    EXPECT_EQ(large.at(30, 100).bg, 40);
}

TEST(TerminalTextFrames, TooSmallTerminalGetsANotice) {
    FrameWriter writer;
    AnsiScreen screen(60, 20);
    screen.apply(writer.update(tooSmallFrame(60, 20)));
    const std::string text = screen.text();
    EXPECT_NE(text.find("It needs 80 columns and 25 rows, this one has 60 and 20."), std::string::npos) << text;
    EXPECT_FALSE(screen.cursorVisible());
}

}  // namespace
