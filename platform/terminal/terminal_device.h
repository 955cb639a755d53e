#pragma once
#include <string>
#include <string_view>

struct TerminalSize {
    int columns = 80;
    int rows = 25;
    int pixelWidth = 0;  // 0 when the terminal does not say
    int pixelHeight = 0;
};

// A terminal in raw mode (VMIN and VTIME 0, no echo, signals kept for
// Ctrl+C, suspend and quit characters disabled) and the way back: the saved
// termios and a byte sequence that undoes the set-up, applied on restore(),
// on destruction, and on a second SIGINT, SIGTERM or SIGHUP. One device at a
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
    // Adds to the undo sequence, written before what is already there.
    void prependUndo(std::string_view undo);
    // Writes the undo sequence, restores termios and the signal handlers. Idempotent.
    void restore();

    void write(std::string_view bytes) const;
    // Waits up to timeoutMs (negative: without limit) for input, then returns
    // all bytes available; returns early, maybe empty, on a signal or a resize.
    std::string read(int timeoutMs) const;

    TerminalSize size() const;
    // True once after each SIGWINCH.
    bool takeResize();
    // The ending signal received (SIGINT, SIGTERM, SIGHUP, or SIGHUP for a
    // hung-up terminal), 0 when none.
    int endingSignal() const;

private:
    int inputFd_;
    int outputFd_;
    bool entered_ = false;
};
