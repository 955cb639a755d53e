// The program in a real terminal: tmux runs it in a detached 80x25 session,
// keys go in with send-keys and the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <signal.h>
#include <unistd.h>

#include "tests/support/ansi_screen.h"
#include "tests/support/process_state.h"
#include "tests/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One tmux server of its own per test, with the program started under a
// shell that records the terminal settings before and after it and its exit
// status, then stays so the pane can be inspected.
class TmuxSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
        static int counter = 0;
        socket_ = "qmx-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
    }

    void TearDown() override {
        if (!socket_.empty()) commandOutput(tmux("kill-server") + " 2>/dev/null");
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string tmux(const std::string& arguments) const { return "tmux -L " + socket_ + " -f /dev/null " + arguments; }

    void start(const std::string& options = "") {
        const std::string d = dir_.string();
        const std::string script = "trap true INT; trap '' TSTP; ulimit -c 0; cd " + quoted(d) + "; stty -g > before; sh -c 'echo $$ > pid; exec " +
                                   std::string(QUANDOMETRIX_BINARY) + " " + options + "'; echo $? > code; stty -g > after; mv code status; sleep 60";
        commandOutput(tmux("new-session -d -s main -x 80 -y 25 " + quoted(script)));
        waitFor([&] { return screenText().find("COMMAND SUMMARY") != std::string::npos; }, "the help screen");
    }

    void keys(const std::string& names) { commandOutput(tmux("send-keys -t main " + names)); }

    std::string capture(bool colours) const {
        return commandOutput(tmux(std::string("capture-pane -p -t main") + (colours ? " -e" : "")));
    }

    AnsiScreen screen() const {
        AnsiScreen s(80, 25);
        s.apply(capture(true));
        return s;
    }
    std::string screenText() const { return capture(false); }
    std::string paneState(const std::string& format) const { return commandOutput(tmux("display-message -p -t main " + quoted(format))); }

    void waitFor(const std::function<bool()>& condition, const std::string& what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) FAIL() << "timed out waiting for " << what << "\n" << screenText();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool exited() const { return fs::exists(dir_ / "status"); }
    int exitStatus() const { return std::atoi(fileContents(dir_ / "status").c_str()); }

    void expectTerminalGivenBack() {
        EXPECT_EQ(fileContents(dir_ / "before"), fileContents(dir_ / "after")) << "terminal settings differ after the program";
        EXPECT_EQ(paneState("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1\n") << "alternate screen, cursor, auto-wrap";
    }

    // Quit and its confirmation: status 0 and the terminal as it was.
    void quitAndExpectTheTerminalBack(const char* yes = "y") {
        keys("q");
        waitFor([&] { return screenText().find("Confirm exit to DOS (Y/N)") != std::string::npos; }, "the Quit question");
        keys(yes);
        waitFor([&] { return exited(); }, "the program to end");
        EXPECT_EQ(exitStatus(), 0);
        expectTerminalGivenBack();
    }

    // Black on grey from `column` for `length` cells of row 23, as the highlighted item.
    static bool highlighted(const AnsiScreen& s, int column, int length) {
        for (int c = column; c < column + length; ++c)
            if (s.at(23, c).fg != 30 || s.at(23, c).bg != 47) return false;
        return true;
    }

    std::string socket_;
    fs::path dir_;
};

TEST_F(TmuxSession, HelpScreenAndMenuBarColours) {
    start();
    const AnsiScreen s = screen();
    EXPECT_NE(s.rowText(23).find("Load  New  Enter  Trace  Focus  Disp  Plot  Airy  Call  Save  Help  Quit"), std::string::npos)
        << s.text();
    EXPECT_TRUE(highlighted(s, 5, 4)) << s.text();
    EXPECT_EQ(s.at(23, 11).fg, 97) << "hot-key letter N in white";
    EXPECT_EQ(s.at(23, 12).fg, 37) << "rest of the label in light grey";
    EXPECT_EQ(s.at(23, 12).bg, 40);
    EXPECT_EQ(s.at(1, 1).ch, U'╒') << s.text();
}

TEST_F(TmuxSession, ArrowsMoveTheHighlight) {
    start();
    keys("Right");
    waitFor([&] { return highlighted(screen(), 11, 3); }, "New highlighted");
    EXPECT_FALSE(highlighted(screen(), 5, 4));
    keys("Right");  // without a design Right from New goes to Help
    waitFor([&] { return highlighted(screen(), 67, 4); }, "Help highlighted");
    keys("Left Left");
    waitFor([&] { return highlighted(screen(), 5, 4); }, "Load highlighted again");
}

TEST_F(TmuxSession, F10AsksForThePath) {
    start();
    keys("F10");
    waitFor([&] { return screenText().find("Enter new path to files") != std::string::npos; }, "the path prompt");
}

TEST_F(TmuxSession, AltPShowsThePlotAsMosaicWithTheGraphicsBar) {
    start();
    keys("M-p");
    waitFor([&] { return screenText().find("\u2192Load\u2190") != std::string::npos; }, "the graphics bar");
    const AnsiScreen s = screen();
    EXPECT_EQ(s.at(1, 1).ch, U'┌') << s.text();
    EXPECT_EQ(s.at(23, 80).ch, U'┘') << s.text();
    EXPECT_NE(s.rowText(25).find("\u2192Load\u2190 New  Enter"), std::string::npos) << s.text();
    quitAndExpectTheTerminalBack();
}

// Lit braille dots in rows 2..22, inside the plot frame.
int litDots(const AnsiScreen& s) {
    int dots = 0;
    for (int r = 2; r <= 22; ++r)
        for (int c = 2; c <= 79; ++c) {
            const char32_t ch = s.at(r, c).ch;
            if (ch > 0x2800 && ch <= 0x28ff)
                for (unsigned bits = static_cast<unsigned>(ch - 0x2800); bits != 0; bits &= bits - 1) ++dots;
        }
    return dots;
}

// New: a paraboloid of radius 96 and a focal plane tilted 3 degrees, 48.002
// behind it; field 0.25 degrees, aperture 6.
const char* NEW_DESIGN_KEYS = "N 2 Enter 9 6 Enter 1 Enter Enter Enter Enter 3 Enter 4 8 . 0 0 2 Enter . 2 5 Enter 6 Enter";

TEST_F(TmuxSession, PlotAsMosaicAndEscapeDuringAPlot) {
    start();
    keys(NEW_DESIGN_KEYS);
    waitFor([&] { return screen().rowText(23).find("Load  New  Enter") != std::string::npos && highlighted(screen(), 11, 3); },
            "the text bar after New");
    keys("P");
    waitFor([&] { return screenText().find("\u2192Plot\u2190") != std::string::npos; }, "the graphics bar under the plot");
    const AnsiScreen plot = screen();
    EXPECT_EQ(plot.at(1, 1).ch, U'┌') << plot.text();
    const int whole = litDots(plot);
    EXPECT_GT(whole, 20) << plot.text();

    // Escape right behind P: the plot stops at its first poll, with the bar under what it drew.
    keys("P Escape");
    waitFor([&] { return litDots(screen()) < whole && screenText().find("\u2192Plot\u2190") != std::string::npos; },
            "a partial plot with the graphics bar");
    EXPECT_NE(screen().rowText(25).find("\u2192Plot\u2190 Airy"), std::string::npos) << screenText();
}

TEST_F(TmuxSession, QuitGivesTheTerminalBack) {
    start();
    keys("q");
    waitFor([&] { return screenText().find("Confirm exit to DOS (Y/N)") != std::string::npos; }, "the Quit question");
    keys("n");
    waitFor([&] { return highlighted(screen(), 73, 4); }, "Quit highlighted after declining");
    quitAndExpectTheTerminalBack("Y");
}

class TmuxSignal : public TmuxSession, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(TmuxSignal, GivesTheTerminalBack) {
    start();
    const std::string pid = fileContents(dir_ / "pid");
    ASSERT_FALSE(pid.empty());
    commandOutput(std::string("kill -") + GetParam().first + " " + pid);
    waitFor([&] { return exited(); }, "the program to end");
    EXPECT_EQ(exitStatus(), 128 + GetParam().second);
    expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, TmuxSignal,
                         ::testing::Values(std::pair{"TERM", 15}, std::pair{"HUP", 1}, std::pair{"INT", 2},
                                           // fatal signals: the terminal first, then the default course
                                           std::pair{"SEGV", 11}, std::pair{"ABRT", 6}, std::pair{"BUS", 7},
                                           std::pair{"FPE", 8}, std::pair{"QUIT", 3}),
                         [](const auto& param) { return std::string(param.param.first); });

TEST_F(TmuxSession, CtrlCEndsTheSessionCleanly) {
    start();
    keys("C-c");
    waitFor([&] { return exited(); }, "the program to end");
    EXPECT_EQ(exitStatus(), 128 + 2);
    expectTerminalGivenBack();
}

TEST_F(TmuxSession, SmallTerminalGetsANoticeUntilResized) {
    start();
    commandOutput(tmux("resize-window -t main -x 60 -y 20"));
    waitFor([&] { return screenText().find("too small") != std::string::npos; }, "the notice");
    commandOutput(tmux("resize-window -t main -x 90 -y 30"));
    waitFor([&] { return screenText().find("COMMAND SUMMARY") != std::string::npos; }, "the help screen again");
}

// A paste at the menu bar runs nothing; at a line input it is typed, without
// its line break.
TEST_F(TmuxSession, PasteTypesIntoALineOnly) {
    start();
    commandOutput(tmux("set-buffer -b clip 'qy'"));
    commandOutput(tmux("paste-buffer -p -b clip -t main"));
    keys("F10");
    waitFor([&] { return screenText().find("Enter new path to files >") != std::string::npos; }, "the path prompt");
    commandOutput(tmux("set-buffer -b clip " + quoted("pasted/dir\n")));
    commandOutput(tmux("paste-buffer -p -b clip -t main"));
    waitFor([&] { return screen().rowText(23).find("Enter new path to files > pasted/dir") != std::string::npos; },
            "the pasted path in the line");
    EXPECT_FALSE(exited()) << "the paste at the menu bar ran Quit";
    keys("Enter");
    waitFor([&] { return screen().rowText(23).find("Load  New") != std::string::npos; }, "the text bar");
    keys("F10");
    waitFor([&] { return screenText().find("Present file path is > pasted/dir") != std::string::npos; },
            "the pasted path as the prefix, ended by the typed Return only");
}

// Accented letters typed on a UTF-8 terminal are those letters in the line,
// not Alt keys, and Alt+P keeps its meaning.
TEST_F(TmuxSession, AccentedLettersAreTypedAsThemselves) {
    start();
    keys("F10");
    waitFor([&] { return screenText().find("Enter new path to files >") != std::string::npos; }, "the path prompt");
    keys("-l " + quoted("M\u00fcller-\u00e9\u00f1/"));
    keys("Enter F10");
    waitFor([&] { return screenText().find("Present file path is > M\u00fcller-\u00e9\u00f1/") != std::string::npos; },
            "the accented prefix");
    keys("Enter M-p");
    waitFor([&] { return screenText().find("\u2192Load\u2190") != std::string::npos; }, "the graphics bar after Alt+P");
}

TEST_F(TmuxSession, NarrowTerminalWrapsTheNotice) {
    start();
    commandOutput(tmux("resize-window -t main -x 20 -y 12"));
    waitFor([&] { return screenText().find("Please make it") != std::string::npos; }, "the wrapped notice");
    const std::string text = screenText();
    for (const char* part : {"The terminal is too", "small for", "It needs 80 columns", "and 25 rows, this", "one has 20 and 12."})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// Job control as a user has it: an interactive shell runs the program, Ctrl+Z
// or SIGTSTP stops it with the terminal given back, fg brings it back raw,
// on the alternate screen and drawn as it was.
class TmuxShell : public TmuxSession {
protected:
    void startUnderShell() {
        const std::string d = dir_.string();
        commandOutput(tmux("new-session -d -s main -x 80 -y 25 " + quoted("env -i PATH=/usr/bin:/bin TERM=screen PS1='$ ' bash --norc --noprofile -i")));
        type("cd " + quoted(d) + "; stty -g > before; sh -c 'echo $$ > pid; exec " + std::string(QUANDOMETRIX_BINARY) + "'");
        waitFor([&] { return screenText().find("COMMAND SUMMARY") != std::string::npos; }, "the help screen");
    }
    // A command line typed at the shell.
    void type(const std::string& line) {
        commandOutput(tmux("send-keys -t main -l " + quoted(line)));
        keys("Enter");
    }
};

class TmuxSuspend : public TmuxShell, public ::testing::WithParamInterface<bool> {};

TEST_P(TmuxSuspend, GivesTheTerminalBackAndResumesAsItWas) {
    startUnderShell();
    keys("F10");  // a screen that is not the start-up one, to be drawn again
    waitFor([&] { return screenText().find("Enter new path to files >") != std::string::npos; }, "the path prompt");
    keys("-l abc");
    waitFor([&] { return screenText().find("files > abc") != std::string::npos; }, "the typed text");
    if (GetParam()) {
        keys("C-z");
    } else {
        commandOutput("kill -TSTP " + fileContents(dir_ / "pid"));
    }
    waitFor([&] { return screenText().find("Stopped") != std::string::npos; }, "the shell's report of the stopped job");
    EXPECT_EQ(paneState("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1\n") << "alternate screen, cursor, auto-wrap";

    // The status and settings once the resumed program has ended.
    type("fg; echo $? > code; stty -g > after; mv code status");
    waitFor([&] { return screenText().find("files > abc") != std::string::npos; }, "the path prompt drawn again");
    EXPECT_EQ(paneState("#{alternate_on}"), "1\n");
    keys("-l d");  // one key, no Return: raw mode again
    waitFor([&] { return screenText().find("files > abcd") != std::string::npos; }, "a key without Return");
    keys("Enter");
    quitAndExpectTheTerminalBack();
}

INSTANTIATE_TEST_SUITE_P(CtrlZAndSigtstp, TmuxSuspend, ::testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "CtrlZ" : "SIGTSTP"); });

// Sent on in the background, the program draws nothing over the shell; fg
// brings it back drawn.
TEST_F(TmuxShell, ResumedInTheBackgroundDrawsNothingUntilFg) {
    startUnderShell();
    keys("C-z");
    waitFor([&] { return screenText().find("Stopped") != std::string::npos; }, "the stopped job");
    type("bg");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(screenText().find("COMMAND SUMMARY"), std::string::npos) << screenText();
    EXPECT_EQ(paneState("#{alternate_on}"), "0\n");
    type("fg; echo $? > code; stty -g > after; mv code status");
    waitFor([&] { return screenText().find("COMMAND SUMMARY") != std::string::npos; }, "the help screen again");
    quitAndExpectTheTerminalBack();
}

// Sent on in the background, its job kept from the shell's hang-up, then
// left without a terminal (the window closed): the program ends rather than
// running on unseen.
TEST_F(TmuxShell, InTheBackgroundItEndsWhenTheTerminalGoesAway) {
    startUnderShell();
    keys("C-z");
    waitFor([&] { return screenText().find("Stopped") != std::string::npos; }, "the stopped job");
    type("bg; disown -h");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t pid = std::atoi(fileContents(dir_ / "pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(processRunning(pid)) << "running in the background";
    commandOutput(tmux("kill-server"));
    waitFor([&] { return !processRunning(pid); }, "the program to end");
    if (processRunning(pid)) kill(pid, SIGKILL);  // no stray process after a failure
}

}  // namespace
