#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/exit_status.h"
#include "platform/key.h"

class PcDisplay;

// What a back end provides beside the in-memory display: keys, the beep and
// the presentation of the display. The scripted back end serves tests and
// batch use, the terminal back end serves users.
class Platform {
public:
    virtual ~Platform() = default;
    // Non-blocking read: a key, or nothing.
    virtual std::optional<Key> pollKey() = 0;
    // Waits for a key; the display is shown as it stands before waiting.
    // Neither read gives pasted text: a paste runs no command.
    virtual Key waitKey() = 0;
    // Waits for a key of a typed line, which may also be a character of
    // pasted text.
    virtual Key waitLineKey() { return waitKey(); }
    virtual void beep() = 0;
};

// How a session ends. Thrown by a back end when it ends without Quit: a
// finished key script, a snapshot that cannot be written, or a signal in
// the terminal.
struct SessionEnded {
    explicit SessionEnded(int exitStatus, std::string why = {}) : status(exitStatus), reason(std::move(why)) {}

    int status;
    std::string reason;  // one line for stderr, printed once the display is given back; empty for none
};
