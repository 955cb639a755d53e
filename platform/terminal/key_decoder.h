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
// a code page 437 character. Terminal replies and strings (ESC _ ... ESC \)
// and sequences that stand for no key are consumed whole, never taken as
// keys. Bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) gives the pasted text
// as characters that pasted() marks.
class KeyDecoder {
public:
    void feed(std::string_view bytes);

    // The next key from the bytes fed so far. A sequence that may still be
    // incomplete (a lone Escape, half an arrow) waits for more bytes unless
    // settle is true, when it is taken for what it is so far: the terminal
    // has sent nothing more within the Escape time-out. Sequences that stand
    // for no PC key are dropped.
    std::optional<Key> next(bool settle);

    // Bytes fed but not yet decoded, e.g. the start of an Escape sequence.
    bool hasPending() const { return pos_ < pending_.size(); }

    // The key next() gave last came from a paste.
    bool pasted() const { return lastPasted_; }
    // Inside a paste, whose end has not come yet.
    bool pasting() const { return pasting_; }
    // Takes what follows as typed again: for a paste whose end never comes.
    void endPaste() { pasting_ = false; }

private:
    std::string pending_;
    size_t pos_ = 0;  // the bytes before it are decoded
    bool pasting_ = false;
    bool lastPasted_ = false;
};
