#pragma once
#include <string>
#include <string_view>

// The most columns and rows believed of a terminal: a larger one is drawn
// in its top left corner, and a frame stays a few megabytes.
constexpr int MAX_TERMINAL_CELLS = 1024;

struct TerminalSize {
    int columns = 80;
    int rows = 25;
    int pixelWidth = 0;  // 0 when the terminal does not say
    int pixelHeight = 0;
};

// A terminal in raw mode (VMIN and VTIME 0, no echo, signals kept for
// Ctrl+C and Ctrl+Z, the quit character disabled) and the way back: the saved
// termios and a byte sequence that undoes the set-up. The terminal is given
// back on restore(), on destruction, on a second SIGINT, SIGTERM or SIGHUP,
// before a fatal signal (SIGSEGV, SIGABRT and the like) takes its default
// course, and in std::terminate before its report. SIGTSTP (Ctrl+Z) gives it
// back and stops the process; SIGCONT takes it again (raw mode and the
// set-up), or, sent on in the background, the first read once the process has
// the foreground, and takeResume() tells the program to redraw. One device at a
// time per process, since signal handlers are process-wide.
class TerminalDevice {
public:
    // Throws std::runtime_error when inputFd is no terminal or another device is active.
    TerminalDevice(int inputFd, int outputFd);
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Enters raw mode, writes setup, and remembers undo for the way back.
    void enter(std::string_view setup, std::string_view undo);
    // Writes setup and keeps it for a resume; its undo is written before
    // what the undo sequence holds already.
    void addMode(std::string_view setup, std::string_view undo);
    // Writes the undo sequence, restores termios and the signal handlers. Idempotent.
    void restore();

    void write(std::string_view bytes) const;
    // Waits up to timeoutMs (negative: without limit) for input, then returns
    // all bytes available; returns early, maybe empty, on a signal or a resize.
    std::string read(int timeoutMs) const;

    TerminalSize size() const;
    // True once after each SIGWINCH.
    bool takeResize();
    // True once after the terminal is taken again: it shows nothing of the program.
    bool takeResume();
    // The terminal is in the program's hands: raw and set up, not given back.
    bool holdsTerminal() const;
    // The ending signal received (SIGINT, SIGTERM, SIGHUP, or SIGHUP for a
    // hung-up terminal), 0 when none.
    int endingSignal() const;

private:
    int inputFd_;
    int outputFd_;
    bool entered_ = false;
};
