#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key.h"

// Turns the bytes a terminal sends for keys into PC keys: characters, or NUL
// and a PC scan code. Understands the CSI and SS3 forms of xterm, tmux, the
// Linux console and rxvt, Alt as an Escape prefix, as the meta bit or as
// UTF-8 Latin-1 letters (xterm's eight-bit input), and typed Unicode that has
// a code page 437 character.
class KeyDecoder {
public:
    void feed(std::string_view bytes) { pending_.append(bytes); }

    // The next key from the bytes fed so far. A sequence that may still be
    // incomplete (a lone Escape, half an arrow) waits for more bytes unless
    // settle is true, when it is taken for what it is so far: the terminal
    // has sent nothing more within the Escape time-out. Sequences that stand
    // for no PC key are dropped.
    std::optional<Key> next(bool settle);

    // Bytes fed but not yet decoded, e.g. the start of an Escape sequence.
    bool hasPending() const { return !pending_.empty(); }

private:
    std::string pending_;
};
