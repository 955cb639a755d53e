// The program in real terminals: xterm as a VT340, mlterm and kitty, which
// show images, and a plain xterm, which gets the braille mosaic. Each pair of
// a terminal and an emulated display (EGA, Hercules, CGA) is a test of its
// own, with an X server of its own (Xvfb), so the pairs run side by side.
// xdotool types the keys, ImageMagick's import takes the screenshots. Every
// screenshot of a plot as an image must show, in rows 1 to 24, exactly the
// lit pixels of the scripted session's snapshot of the same state, scaled the
// way the program scales it; row 25 and the text screens are read back as
// text through the terminal's own selection, and every character cell of row
// 25 must be lit exactly where a character stands. The mosaic is read back as
// text whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/bitmap_scaling.h"
#include "platform/terminal/braille_mosaic.h"
#include "tests/support/png_bitmap.h"
#include "tests/support/process_state.h"
#include "tests/support/scripted_session.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
constexpr auto SETTLE_LIMIT = 10s;  // how long a screen may take to appear
constexpr int LARGEST_MARGIN = 8;   // pixels around the cells of a window

struct TerminalKind {
    const char* name;
    const char* windowClass;
    int columns;  // the window's size in cells
    int rows;
    bool images;  // plots as images, or else as the mosaic
    std::vector<std::string> command;  // the terminal's arguments before the program
    std::vector<std::string> environment;
};

// kitty's click_interval: by default two clicks within half a second make a
// double click, which selects by words, so a selection soon after the click
// that dropped the last one would lose row 25's leading blanks.
const TerminalKind TERMINALS[] = {
    {"xterm", "XTerm", 80, 25, true, {"xterm", "-ti", "vt340", "-geometry", "80x25", "-e"}, {}},
    {"xterm_100x32", "XTerm", 100, 32, true, {"xterm", "-ti", "vt340", "-geometry", "100x32", "-e"}, {}},
    {"xterm_plain", "XTerm", 80, 25, false, {"xterm", "-geometry", "80x25", "-e"}, {}},
    {"mlterm", "mlterm", 80, 25, true, {"mlterm", "--sbmod=none", "--geometry=80x25", "-e"}, {}},
    {"kitty",
     "kitty",
     80,
     25,
     true,
     {"kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c", "-o", "remember_window_size=no", "-o",
      "window_padding_width=0", "-o", "click_interval=0.05"},
     {"LIBGL_ALWAYS_SOFTWARE=1"}},
};

// Starts argv in a session of its own with the extra environment; returns its pid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int stdoutFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
    unsetenv("TMUX");  // the terminal is no multiplexer, whatever runs the tests
    unsetenv("STY");
    for (const std::string& assignment : environment) putenv(const_cast<char*>(assignment.c_str()));
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(stdoutFd >= 0 ? stdoutFd : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends the session started by spawn: politely first, so that Xvfb removes its lock file.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + 3s;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

std::string rightTrimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The rows of a display's text layer as UTF-8, trailing blanks dropped.
std::vector<std::string> displayRows(const PcDisplay& display) {
    std::vector<std::string> rows;
    for (int r = 1; r <= ROWS; ++r) {
        std::string text;
        for (int c = 1; c <= COLUMNS; ++c) appendUtf8(text, cp437ToUnicode(display.cell(r, c).ch));
        rows.push_back(rightTrimmed(text));
    }
    return rows;
}

// The rows of a terminal frame as UTF-8, trailing blanks dropped.
std::vector<std::string> frameRows(const CellFrame& frame) {
    std::vector<std::string> rows;
    for (int r = 1; r <= frame.rows; ++r) {
        std::string text;
        for (int c = 1; c <= frame.columns; ++c) appendUtf8(text, frame.at(r, c).ch);
        rows.push_back(rightTrimmed(text));
    }
    return rows;
}

// What one screenshot shows, measured against a snapshot.
struct Comparison {
    int missing = 0;  // lit pixels of rows 1..24 that do not show
    int extra = 0;    // pixels of rows 1..24, or beyond the 80x25 cells, lit that should not be
    int wrongCells = 0;  // row-25 cells lit without a character, or dark with one
    std::string describe() const {
        return "missing " + std::to_string(missing) + ", extra " + std::to_string(extra) + " pixels; " +
               std::to_string(wrongCells) + " wrong cells in row 25";
    }
    bool right() const { return missing == 0 && extra == 0 && wrongCells == 0; }
};

// The displays the program emulates.
struct DisplayMode {
    const char* option;  // --display=
    DisplayAdapter adapter;
};

const DisplayMode DISPLAY_MODES[] = {
    {"ega", DisplayAdapter::Ega},            // the default: mode 9, 640x350, 8x14 cells
    {"hercules", DisplayAdapter::Hercules},  // mode 3, 720x348, 9x14 cells
    {"cga", DisplayAdapter::Cga},            // mode 2, 640x200, 8x8 cells
};

// One terminal showing the program in one display.
struct TerminalDisplay {
    const TerminalKind* terminal;
    DisplayMode mode;
};

void PrintTo(const TerminalDisplay& pair, std::ostream* out) { *out << pair.terminal->name << " " << pair.mode.option; }

// Every display in the terminals that show images, which scale each mode's
// pixels into their cells; the mosaic, whose dots do not depend on the
// terminal's cells, only in the default one.
std::vector<TerminalDisplay> terminalDisplays() {
    std::vector<TerminalDisplay> pairs;
    for (const TerminalKind& kind : TERMINALS)
        for (const DisplayMode& mode : DISPLAY_MODES)
            if (kind.images || mode.adapter == DISPLAY_MODES[0].adapter) pairs.push_back({&kind, mode});
    return pairs;
}

// One terminal on one X server, running the program in one display.
class RealTerminal : public ::testing::TestWithParam<TerminalDisplay> {
protected:
    void SetUp() override {
        const TerminalKind& kind = terminal();
        for (const char* tool : {"Xvfb", "xdotool", "import", "xclip", kind.command[0].c_str()})
            if (!programInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
        startServer();
        if (display_.empty()) GTEST_SKIP() << "Xvfb did not start";
        std::vector<std::string> argv = kind.command;
        argv.insert(argv.end(), {QUANDOMETRIX_BINARY, std::string("--display=") + GetParam().mode.option});
        std::vector<std::string> environment = kind.environment;
        environment.push_back("DISPLAY=" + display_);
        environment.push_back("LC_ALL=C.UTF-8");
        terminal_ = spawn(argv, environment);
        const std::string found = x("xdotool search --sync --onlyvisible --class " + std::string(kind.windowClass));
        window_ = found.substr(0, found.find('\n'));
        if (window_.empty()) GTEST_SKIP() << kind.name << " did not open a window on " << display_;
        x("xdotool windowfocus --sync " + window_);
        std::istringstream geometry(x("xdotool getwindowgeometry --shell " + window_));
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) windowWidth_ = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) windowHeight_ = std::atoi(line.c_str() + 7);
        }
        cellWidth_ = windowWidth_ / kind.columns;  // the margin is smaller than a cell
        cellHeight_ = windowHeight_ / kind.rows;
        ASSERT_GT(cellWidth_, 3) << "window " << windowWidth_ << "x" << windowHeight_;
        ASSERT_GT(cellHeight_, 6) << "window " << windowWidth_ << "x" << windowHeight_;
    }

    void TearDown() override {
        stop(terminal_);
        stop(server_);
    }

    const TerminalKind& terminal() const { return *GetParam().terminal; }

    void startServer() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        // -displayfd: the server picks a free display number and writes it, so tests run side by side.
        server_ = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, pipeFds[1]);
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (!number.empty()) display_ = ":" + number;
    }

    // A command run against this test's X server, given up after half a minute.
    std::string x(const std::string& command) const {
        return commandOutput("DISPLAY=" + display_ + " LC_ALL=C.UTF-8 timeout 30 " + command + " 2>/dev/null");
    }

    // Keys by their X names, one after the other.
    void keys(const std::string& names, int delayMs = 40) const {
        x("xdotool key --window " + window_ + " --delay " + std::to_string(delayMs) + " " + names);
    }

    // The program's process: the one under this test's terminal that runs its binary; -1 when none does.
    pid_t programProcess() const {
        std::error_code error;
        const std::filesystem::path binary = std::filesystem::canonical(QUANDOMETRIX_BINARY, error);
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const pid_t pid = std::atoi(entry.path().filename().c_str());
            if (pid <= 0 || std::filesystem::read_symlink(entry.path() / "exe", error) != binary) continue;
            for (pid_t p = pid; p > 1; p = processState(p).parent)
                if (p == terminal_) return pid;
        }
        return -1;
    }

    // Keys that all wait in the program's input before it reads the first:
    // typed while the program is stopped, it goes on once the terminal has
    // passed on `bytes` bytes. A whole plot takes less than a millisecond, so
    // an Escape typed after Plot would come too late; queued, it is read by
    // the plot's own polls for a key, one key a poll.
    void queuedKeys(const std::string& names, int bytes) const {
        const pid_t program = programProcess();
        ASSERT_GT(program, 0) << "the program's process";
        ASSERT_EQ(kill(program, SIGSTOP), 0);
        const auto deadline = Clock::now() + SETTLE_LIMIT;
        while (processState(program).state != 'T' && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        keys(names, 2);
        const int input = open(("/proc/" + std::to_string(program) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        int queued = 0;
        while (input >= 0 && ioctl(input, FIONREAD, &queued) == 0 && queued < bytes && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (input >= 0) close(input);
        kill(program, SIGCONT);
        ASSERT_EQ(queued, bytes) << "bytes waiting in the program's input";
    }

    // The window as a PNG image.
    std::string screenshot() const {
        const std::string file = directory_.path() + "/shot.png";
        x("import -window " + window_ + " " + file);
        return fileContents(file);
    }

    // The text of the terminal's cells from row first to row last, as its selection gives it.
    std::vector<std::string> selectedRows(int first, int last) const {
        const int fromX = cellWidth_ / 2;
        const int fromY = (first - 1) * cellHeight_ + cellHeight_ / 2;
        const int toX = windowWidth_ - 1;
        const int toY = (last - 1) * cellHeight_ + cellHeight_ / 2;
        // mlterm anchors a selection at the first motion with the button down, so there is one right at the start.
        const auto at = [&](int px, int py) {
            return " mousemove --window " + window_ + " " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.1";
        };
        x("xdotool" + at(fromX, fromY) + " mousedown 1 sleep 0.1" + at(fromX + 1, fromY) + at(toX, toY) + " mouseup 1");
        std::this_thread::sleep_for(200ms);
        std::istringstream text(x("xclip -o -selection primary -t UTF8_STRING"));
        std::vector<std::string> rows;
        for (std::string line; std::getline(text, line);) rows.push_back(rightTrimmed(line));
        x("xdotool click --window " + window_ + " 1");  // drops the selection
        return rows;
    }

    // The screenshot against the snapshot: rows 1..24 pixel by pixel, at the
    // offset of the cells in the window that fits best, and row 25 cell by cell.
    Comparison compare(const PcDisplay& snapshot, const std::string& png) const {
        const Bitmap shown = bitmapFromPng(png);
        const Bitmap faint = bitmapFromPng(png, 60);  // anti-aliased text counts as lit
        // Text rows 1..24 onto 24 rows of cells, as the program scales them: the
        // Hercules screen's 348 pixel rows hold 24 rows of 14 and 12 rows more.
        const int imageRows = (ROWS - 1) * cellHeight_;
        const Bitmap expected = scaleKeepingLitPixels(displayBitmap(snapshot, ROWS - 1), COLUMNS * cellWidth_, imageRows);
        Comparison best{1 << 30, 0, 0};
        int bestX = 0, bestY = 0;
        for (int oy = 0; oy <= LARGEST_MARGIN && oy + ROWS * cellHeight_ <= shown.height; ++oy) {
            for (int ox = 0; ox <= LARGEST_MARGIN && ox + COLUMNS * cellWidth_ <= shown.width; ++ox) {
                Comparison c;
                for (int y = 0; y < imageRows; ++y)
                    for (int px = 0; px < expected.width; ++px) {
                        const bool want = expected.lit(px, y);
                        const bool got = shown.lit(ox + px, oy + y);
                        c.missing += want && !got;
                        c.extra += got && !want;
                    }
                if (c.missing + c.extra < best.missing + best.extra) {
                    best = c;
                    bestX = ox;
                    bestY = oy;
                }
            }
        }
        // The terminal's cells beyond the program's 80x25 stay dark.
        const TerminalKind& kind = terminal();
        for (int y = 0; y < kind.rows * cellHeight_ && bestY + y < shown.height; ++y)
            for (int px = 0; px < kind.columns * cellWidth_ && bestX + px < shown.width; ++px)
                if (px >= expected.width || y >= ROWS * cellHeight_) best.extra += faint.lit(bestX + px, bestY + y);
        for (int column = 1; column <= COLUMNS; ++column) {
            bool lit = false;
            for (int y = 0; y < cellHeight_; ++y)
                for (int px = 0; px < cellWidth_; ++px)
                    lit = lit || faint.lit(bestX + (column - 1) * cellWidth_ + px, bestY + imageRows + y);
            if (lit == isBlankCp437(snapshot.cell(ROWS, column).ch)) ++best.wrongCells;
        }
        return best;
    }

    // Waits until the screenshot shows the snapshot, or the time is up; the last comparison.
    Comparison awaitPicture(const PcDisplay& snapshot) const {
        const auto deadline = Clock::now() + SETTLE_LIMIT;
        Comparison c;
        do {
            c = compare(snapshot, screenshot());
            if (c.right()) break;
            std::this_thread::sleep_for(300ms);
        } while (Clock::now() < deadline);
        return c;
    }

    // Waits until the selection of rows first..last reads as expected (rows
    // counted from 1); the rows that differ.
    std::string awaitText(const std::vector<std::string>& expected, int first, int last) const {
        const auto deadline = Clock::now() + SETTLE_LIMIT;
        std::string differences;
        do {
            const std::vector<std::string> rows = selectedRows(first, last);
            differences.clear();
            for (int r = first; r <= last; ++r) {
                const size_t i = static_cast<size_t>(r - first);
                const std::string shown = i < rows.size() ? rows[i] : "";
                const std::string want = expected[static_cast<size_t>(r - 1)];
                if (shown != want)
                    differences += "row " + std::to_string(r) + ": shown \"" + shown + "\", expected \"" + want + "\"\n";
            }
            if (differences.empty()) break;
            std::this_thread::sleep_for(300ms);
        } while (Clock::now() < deadline);
        return differences;
    }

    // A plot state: every pixel of rows 1..24, and row 25 as text and as lit
    // cells; or the whole mosaic as text.
    void expectPlot(const ScriptedSession& session, const std::string& shot) const {
        const PcDisplay& snapshot = session.shot(shot);
        if (!terminal().images) {
            const std::string differences = awaitText(frameRows(mosaicFrame(snapshot, COLUMNS, ROWS)), 1, ROWS);
            report(shot, differences.empty() ? "mosaic equal" : "mosaic differs");
            EXPECT_EQ(differences, "") << shot;
            return;
        }
        const Comparison c = awaitPicture(snapshot);
        report(shot, c.describe());
        if (!c.right()) {
            const std::string name =
                "qmx-" + std::string(terminal().name) + "-" + GetParam().mode.option + "-" + shot + ".png";
            const std::string kept = std::filesystem::temp_directory_path() / name;
            std::filesystem::copy_file(directory_.path() + "/shot.png", kept, std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << shot << ": " << c.describe() << "; the screenshot is " << kept;
        }
        EXPECT_EQ(awaitText(displayRows(snapshot), ROWS, ROWS), "") << shot;
    }

    void expectText(const ScriptedSession& session, const std::string& shot) const {
        const std::string differences = awaitText(displayRows(session.shot(shot)), 1, ROWS);
        report(shot, differences.empty() ? "text equal" : "text differs");
        EXPECT_EQ(differences, "") << shot;
    }

    // One line of the table of screens this test prints.
    void report(const std::string& shot, const std::string& result) const {
        std::printf("[ %s ] %-8s %-10s %s\n", terminal().name, GetParam().mode.option, shot.c_str(), result.c_str());
    }

    TemporaryDirectory directory_{"real-terminal"};
    std::string display_;
    std::string window_;
    pid_t server_ = -1;
    pid_t terminal_ = -1;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

// New: a paraboloid of radius 96 and a focal plane tilted 3 degrees, 48.002
// behind it; field 0.25 degrees, aperture 6.
const char* NEW_DESIGN = "N2<Enter>96<Enter>1<Enter><Enter><Enter><Enter>3<Enter>48.002<Enter>.25<Enter>6<Enter>";
const char* NEW_DESIGN_KEYS =
    "n 2 Return 9 6 Return 1 Return Return Return Return 3 Return 4 8 period 0 0 2 Return period 2 5 Return 6 Return";

// Escape comes at the plot's poll after this many, in the centre spot's pass.
constexpr int POLLS_BEFORE_ESCAPE = 60;

std::string plotThenEscapeKeys() {
    std::string names = "p";
    for (int i = 0; i < POLLS_BEFORE_ESCAPE; ++i) names += " x";  // a key the plot reads and drops
    return names + " Escape";
}

enum class Screen { None, Text, Plot };
enum class Displays { All, Default, Others };

struct Step {
    std::string script;  // the keys in the scripted session's notation
    std::string keys;    // the same keys by their X names
    const char* shot;
    Screen screen;
    Displays displays;  // where the step runs
    bool queued = false;  // all in the program's input before it reads the first
};

// The design and a plot with Airy; in the default display then the other plot
// states, the Quit question under a plot, and Trace as a text screen; in the
// others a plot that Escape stops, and Call, which in the 720x348 and 640x200
// modes brings back the last whole plot, without the ring.
const Step STEPS[] = {
    {"", "", "help", Screen::Text, Displays::All},
    {NEW_DESIGN, NEW_DESIGN_KEYS, "", Screen::None, Displays::All},
    {"P", "p", "spot", Screen::Plot, Displays::All},
    {"A", "a", "airy", Screen::Plot, Displays::All},
    {"<Right>", "Right", "right", Screen::Plot, Displays::Default},
    {"<Left>", "Left", "left", Screen::Plot, Displays::Default},
    {"<Alt-P>", "alt+p", "reduced", Screen::Plot, Displays::Default},
    {"Q", "q", "quit", Screen::Plot, Displays::Default},
    {"n", "n", "declined", Screen::Plot, Displays::Default},
    {"T", "t", "trace", Screen::Text, Displays::Default},
    {"P<wait " + std::to_string(POLLS_BEFORE_ESCAPE) + "><Esc>", plotThenEscapeKeys(), "stopped", Screen::Plot,
     Displays::Others, true},
    {"C", "c", "recalled", Screen::Plot, Displays::Others},
};

bool runsIn(const Step& step, bool defaultDisplay) {
    return step.displays == Displays::All || (step.displays == Displays::Default) == defaultDisplay;
}

TEST_P(RealTerminal, PlotsBarAndTextScreensShowWhole) {
    const DisplayMode& mode = GetParam().mode;
    const bool defaultDisplay = mode.adapter == DISPLAY_MODES[0].adapter;
    std::string script;
    for (const Step& step : STEPS)
        if (runsIn(step, defaultDisplay))
            script += step.script + (*step.shot ? "<shot " + std::string(step.shot) + ">" : "");
    ScriptedSession session(script, mode.adapter);
    ASSERT_EQ(session.run(), 0);
    if (!defaultDisplay) {
        ASSERT_FALSE(displayBitmap(session.shot("stopped")) == displayBitmap(session.shot("spot")))
            << "Escape stops the plot before its end";
    }
    for (const Step& step : STEPS) {
        if (!runsIn(step, defaultDisplay)) continue;
        if (step.queued)
            queuedKeys(step.keys, POLLS_BEFORE_ESCAPE + 2);
        else if (!step.keys.empty())
            keys(step.keys);
        if (step.screen == Screen::Text) expectText(session, step.shot);
        if (step.screen == Screen::Plot) expectPlot(session, step.shot);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminal, ::testing::ValuesIn(terminalDisplays()), [](const auto& param) {
    return std::string(param.param.terminal->name) + "_" + param.param.mode.option;
});

}  // namespace
