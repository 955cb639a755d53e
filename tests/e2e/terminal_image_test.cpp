// The program on a pseudo-terminal that plays a terminal with images: it
// answers the start-up queries, takes keys, and keeps everything the program
// writes. The sixel image of a finished plot, decoded by libsixel's
// sixel2png, and the kitty image, decoded as PNG, must equal text rows 1 to 24
// of the scripted session's picture of the same plot after the same scaling;
// the graphics bar on row 25 goes as text.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "platform/terminal/bitmap_scaling.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/sphere_plot_keys.h"
#include "tests/support/png_bitmap.h"
#include "tests/support/scripted_session.h"
#include "tests/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int CELL_WIDTH = PtyTerminal::CELL_WIDTH;
constexpr int CELL_HEIGHT = PtyTerminal::CELL_HEIGHT;

const std::string NEW_DESIGN_SCRIPT = "N2<Enter>96<Enter>1<Enter><Enter><Enter><Enter>3<Enter>48.002<Enter>.25<Enter>6<Enter>";

std::string base64Decode(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// Text rows 1 to 24 of the finished plot as the scripted session draws it, scaled to 80x24 cells of 6x13.
Bitmap expectedPlot() {
    ScriptedSession session(NEW_DESIGN_SCRIPT + "P<shot plot>");
    EXPECT_EQ(session.run(), 0);
    return scaleKeepingLitPixels(displayBitmap(session.shot("plot"), 24), 80 * CELL_WIDTH, 24 * CELL_HEIGHT);
}

int differingPixels(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    return differ;
}

TEST(TerminalImages, SixelImageOfAFinishedPlotDecodesToTheScriptedPicture) {
    if (!programInstalled("sixel2png")) GTEST_SKIP() << "sixel2png (libsixel-bin) is not installed";
    PtyTerminal terminal({"--graphics=auto"}, "\x1b[?62;4;22c");  // DA1 of a VT340-like xterm: sixel
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY"));
    EXPECT_NE(terminal.output().find("\x1b[?80h"), std::string::npos) << "sixel display mode not set";
    plotNewDesign(terminal);
    // A resize makes the program send the whole image again, as one sixel image.
    terminal.resize(81);
    terminal.readUntilQuiet();
    const size_t start = terminal.output().rfind("\x1bP9;1q");
    ASSERT_NE(start, std::string::npos);
    const size_t end = terminal.output().find("\x1b\\", start);
    ASSERT_NE(end, std::string::npos);
    const std::string sixel = terminal.output().substr(start, end + 2 - start);
    EXPECT_EQ(terminal.output().compare(start - 3, 3, "\x1b[H"), 0) << "the image is not placed at the top left";
    const size_t cleared = terminal.output().rfind("\x1b[2J", start);
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_NE(terminal.output().find("Quit", cleared), std::string::npos) << "the graphics bar is not sent as text";
    // mlterm shows a hidden cursor again after a sixel image.
    EXPECT_EQ(terminal.output().compare(end + 2, 6, "\x1b[?25l"), 0) << "the cursor is not hidden again after the image";
    EXPECT_LT(sixel.size(), 50000u) << "a complete frame of " << sixel.size() << " bytes";

    const fs::path dir = fs::temp_directory_path() / ("qmx-sixel-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "plot.six", std::ios::binary) << sixel;
    const std::string command = "sixel2png -i '" + (dir / "plot.six").string() + "' -o '" + (dir / "plot.png").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream png(dir / "plot.png", std::ios::binary);
    const std::string pngBytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    const Bitmap shown = bitmapFromPng(pngBytes);
    const Bitmap expected = expectedPlot();
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_EQ(differingPixels(shown, expected), 0);

    terminal.type("qy");
    EXPECT_EQ(terminal.waitForExit(), 0);
    const std::string& out = terminal.output();
    const size_t undo = out.rfind("\x1b[?80l");
    ASSERT_NE(undo, std::string::npos) << "sixel display mode not restored";
    EXPECT_NE(out.find("\x1b[?1049l", undo), std::string::npos) << "alternate screen not left";
}

TEST(TerminalImages, KittyImageOfAFinishedPlotIsTheScriptedPicture) {
    PtyTerminal terminal({"--graphics=auto"}, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY"));
    plotNewDesign(terminal);
    terminal.type("qy");
    ASSERT_EQ(terminal.waitForExit(), 0);

    // The last image sent, placed at the top left.
    const std::string& out = terminal.output();
    const size_t at = out.rfind("a=T,f=100,");
    ASSERT_NE(at, std::string::npos) << "no kitty image was sent";
    EXPECT_EQ(out.compare(out.rfind("\x1b_Ga=d", at) - 3, 3, "\x1b[H"), 0) << "the image is not placed at the top left";
    std::string payload;
    size_t imageEnd = at;
    for (size_t chunk = out.rfind("\x1b_G", at);;) {
        const size_t semicolon = out.find(';', chunk);
        const size_t stop = out.find("\x1b\\", semicolon);
        payload += out.substr(semicolon + 1, stop - semicolon - 1);
        imageEnd = stop + 2;
        if (out.compare(semicolon - 3, 3, "m=0") == 0) break;
        chunk = out.find("\x1b_G", stop);
    }
    const size_t imageBytes = imageEnd - out.rfind("\x1b_Ga=d", at);
    EXPECT_LT(imageBytes, 50000u) << "a complete frame of " << imageBytes << " bytes";
    const Bitmap shown = bitmapFromPng(base64Decode(payload));
    const Bitmap expected = expectedPlot();
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_EQ(differingPixels(shown, expected), 0);
    EXPECT_NE(out.find("Confirm exit to DOS (Y/N)", at), std::string::npos) << "the Quit question does not go as text";
    EXPECT_NE(out.find("\x1b_Ga=d,d=A,q=2\x1b\\", out.rfind("a=T,f=100,")), std::string::npos) << "images not removed on exit";
}

// Terminals that lie in their replies: sizes beyond belief, numbers that do
// not parse, a cell of no pixels. The program passes over them, plots, and
// ends with its peak memory far below what the claims would cost.
struct LyingTerminal {
    const char* what;
    const char* graphics;
    std::string answers;
};
void PrintTo(const LyingTerminal& c, std::ostream* os) { *os << c.what; }


class TerminalReplies : public testing::TestWithParam<LyingTerminal> {};

TEST_P(TerminalReplies, LiesAreIgnoredWithinBounds) {
    const LyingTerminal& c = GetParam();
    PtyTerminal terminal({std::string("--graphics=") + c.graphics}, c.answers, false);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY")) << c.what;
    terminal.type(NEW_DESIGN_KEYS);
    terminal.readUntilQuiet();
    const size_t before = terminal.output().size();
    terminal.type("P");
    terminal.readUntilQuiet();
    EXPECT_GT(terminal.output().size(), before + 1000) << c.what << ": no plot was drawn";
    terminal.type("qy");
    EXPECT_EQ(terminal.waitForExit(), 0) << c.what;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 400L * 1024) << c.what << ": peak memory in kilobytes";
}

INSTANTIATE_TEST_SUITE_P(
    Lies, TerminalReplies,
    testing::Values(LyingTerminal{"HugePixelSizes", "auto", "\x1b[?2;0;65535;65535S\x1b[4;65535;65535t\x1b[?62;4c"},
                    LyingTerminal{"HugePixelSizesForcedSixel", "sixel", "\x1b[?2;0;65535;65535S\x1b[4;65535;65535t\x1b[?62;4c"},
                    LyingTerminal{"MalformedSixelGeometry", "auto", "\x1b[?2;0;;S\x1b[?2;0;99999999999;-5S\x1b[?2;0;480S\x1b[?62;4c"},
                    LyingTerminal{"CellsOfNoPixels", "sixel", "\x1b[?2;0;1;1S\x1b[4;0;0t\x1b[?62;4c"},
                    LyingTerminal{"KittyThatLies", "auto", "\x1b_Gi=31;OK\x1b\\\x1b[4;99999;1t\x1b[?62c"}),
    [](const auto& param) { return std::string(param.param.what); });

// Replies that come after the wait for them, and strings no query asked for,
// are no keys: the kitty error text would start New ("N") and 'q' would
// then go into its line instead of asking to quit.
TEST(TerminalReplies, LateRepliesAreNoKeys) {
    PtyTerminal terminal({"--graphics=auto"}, "\x1b[?62c");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY"));
    terminal.readUntilQuiet();
    terminal.type("\x1b_Gi=31;ENOENT:No such image\x1b\\\x1b[?2;0;480;325S\x1b[4;325;480t\x1b[?62;4c"
                  "\x1b]11;rgb:ffff/0000/0000\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07\x1b[12;40R");
    const size_t from = terminal.output().size();
    terminal.type("q");
    ASSERT_TRUE(terminal.readUntil("Confirm exit to DOS (Y/N)", from)) << terminal.output().substr(from);
    EXPECT_EQ(terminal.output().find("How many surfaces", from), std::string::npos);
    terminal.type("y");
    EXPECT_EQ(terminal.waitForExit(), 0);
}

// A paste whose end never comes (the terminal cut off in the middle) does
// not leave the menu bar deaf: after a second of silence keys are typed again.
TEST(TerminalReplies, PasteWithoutItsEndEndsWhenTheTerminalGoesQuiet) {
    PtyTerminal terminal({"--graphics=auto"}, "\x1b[?62c");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY"));
    terminal.type("\x1b[200~qy");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    terminal.readUntilQuiet();
    EXPECT_EQ(terminal.output().find("Confirm exit"), std::string::npos) << "the paste ran Quit";
    const size_t from = terminal.output().size();
    terminal.type("q");
    ASSERT_TRUE(terminal.readUntil("Confirm exit to DOS (Y/N)", from)) << terminal.output().substr(from);
    terminal.type("y");
    EXPECT_EQ(terminal.waitForExit(), 0);
}

}  // namespace
