#pragma once
// The terminal back end: presents the in-memory PC display full-screen in a
// terminal and reads its keyboard.
//
// Use from the launcher:
//   if (!isInteractiveTerminal()) { ...one-line message, exit status 2... }
//   auto state = std::make_unique<ProgramState>(adapter);
//   TerminalOptions options;
//   options.graphics = graphicsProtocolNamed(value).value();  // --graphics=auto|sixel|kitty|mosaic
//   {
//       TerminalBackend backEnd(state->display, options);    // raw mode, alternate screen, detection
//       state->platform = &backEnd;
//       ... runProgram(*state) ...
//   }                                                       // terminal given back here
//   ...print a fatal report only after the back end is gone (or after restoreTerminal())...
//
// The constructor throws std::runtime_error when the terminal cannot be set up.
// SIGINT, SIGTERM and SIGHUP make the next pollKey/waitKey throw
// SessionEnded{exitStatusOfSignal(signal)}; a second signal before that gives the terminal
// back and ends the process at once with that status. Ctrl+Z suspends the
// session with the terminal given back; after fg it is redrawn as it was.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

class PcDisplay;

// How graphics screens are shown.
enum class GraphicsProtocol { Auto, Sixel, Kitty, Mosaic };

// "auto", "sixel", "kitty" or "mosaic"; nothing for any other name.
std::optional<GraphicsProtocol> graphicsProtocolNamed(std::string_view name);

struct TerminalOptions {
    GraphicsProtocol graphics = GraphicsProtocol::Auto;
    int inputFd = 0;
    int outputFd = 1;
};

// True when both standard input and standard output are terminals.
bool isInteractiveTerminal();

class TerminalBackend : public Platform {
public:
    TerminalBackend(const PcDisplay& display, const TerminalOptions& options);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Presents a frame at most about 60 times a second, then reads a key without waiting.
    std::optional<Key> pollKey() override;
    // Presents the display as it stands, then waits for a key.
    Key waitKey() override;
    // waitKey, with the characters of pasted text too.
    Key waitLineKey() override;
    void beep() override;

    // Gives the terminal back as it was (idempotent; the destructor calls it).
    void restoreTerminal();

private:
    struct State;
    std::unique_ptr<State> state_;
};
