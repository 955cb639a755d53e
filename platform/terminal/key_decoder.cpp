#include "platform/terminal/key_decoder.h"

#include <cctype>
#include <vector>

#include "platform/cp437.h"
#include "platform/pasted_text.h"
#include "platform/terminal/escape_parameters.h"

namespace {

constexpr char ESC = '\x1b';

using keys::ALT;
using keys::altKey;
using keys::CTRL;
using keys::Named;
using keys::namedKey;
using keys::SHIFT;

// A plain byte below 128.
Key characterKey(uint8_t c) {
    if (c == 127) return Key::character(keys::BACKSPACE);
    if (c == '\n') return Key::character(keys::RETURN);
    if (c == 0) return Key::extended(3);  // Ctrl+@ is NUL and scan code 3 on the PC
    return Key::character(c);
}

struct Decoded {
    bool complete = false;
    size_t length = 0;
    std::optional<Key> key;
    bool pasteStart = false;  // ESC [ 200 ~: what follows up to ESC [ 201 ~ is pasted text
};

constexpr Decoded INCOMPLETE{};
Decoded done(size_t length, std::optional<Key> key = std::nullopt) { return {true, length, key, false}; }

constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr int PASTE_START = 200;

// Key parameters are small: a key number or a modifier set.
std::vector<int> parameters(std::string_view text) { return escapeParameters(text, 10000); }

unsigned xtermModifiers(int parameter) { return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0; }

// The keys of the "CSI n ~" family (xterm, the Linux console, tmux, rxvt).
std::optional<Named> tildeKey(int n) {
    switch (n) {
        case 1: case 7: return Named::Home;
        case 2: return Named::Insert;
        case 3: return Named::Delete;
        case 4: case 8: return Named::End;
        case 5: return Named::PageUp;
        case 6: return Named::PageDown;
        case 11: return Named::F1;
        case 12: return Named::F2;
        case 13: return Named::F3;
        case 14: return Named::F4;
        case 15: return Named::F5;
        case 17: return Named::F6;
        case 18: return Named::F7;
        case 19: return Named::F8;
        case 20: return Named::F9;
        case 21: return Named::F10;
        case 23: return Named::F11;
        case 24: return Named::F12;
        default: return std::nullopt;
    }
}

// The keys named by the final letter of a CSI or SS3 sequence.
std::optional<Named> letterKey(char final) {
    switch (final) {
        case 'A': return Named::Up;
        case 'B': return Named::Down;
        case 'C': return Named::Right;
        case 'D': return Named::Left;
        case 'H': return Named::Home;
        case 'F': return Named::End;
        case 'P': return Named::F1;
        case 'Q': return Named::F2;
        case 'R': return Named::F3;
        case 'S': return Named::F4;
        default: return std::nullopt;
    }
}

// rxvt's shifted (CSI a..d) and control (SS3 a..d) arrows.
std::optional<Named> rxvtArrow(char final) {
    if (final < 'a' || final > 'd') return std::nullopt;
    return static_cast<Named>(final - 'a');
}

// s holds "ESC [" at `start`; i is the first byte after it.
Decoded decodeCsi(std::string_view s, size_t i, unsigned extra) {
    if (i >= s.size()) return INCOMPLETE;
    if (s[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
        if (i + 1 >= s.size()) return INCOMPLETE;
        const char f = s[i + 1];
        if (f >= 'A' && f <= 'E') return done(i + 2, namedKey(static_cast<Named>(static_cast<int>(Named::F1) + (f - 'A')), extra));
        return done(i + 2);
    }
    const bool privateForm = s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?';
    const size_t paramStart = privateForm ? i + 1 : i;
    size_t j = paramStart;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3f) ++j;
    const std::string_view paramText = s.substr(paramStart, j - paramStart);
    // rxvt ends shifted keys with '$', which elsewhere is an intermediate byte.
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2f && !(s[j] == '$' && !privateForm)) ++j;
    constexpr size_t LONGEST = 64;
    if (j >= s.size()) return j > LONGEST ? done(j) : INCOMPLETE;
    const char final = s[j];
    if (final != '$' && (final < 0x40 || final > 0x7e)) return done(j);  // malformed: drop it, keep the byte that broke it
    const size_t length = j + 1;
    if (privateForm) return done(length);  // replies and mouse reports, no keys
    const std::vector<int> p = parameters(paramText);
    const unsigned modifiers = extra | (p.size() > 1 ? xtermModifiers(p[1]) : 0);
    if (const auto key = letterKey(final)) return done(length, namedKey(*key, modifiers));
    if (const auto key = rxvtArrow(final)) return done(length, namedKey(*key, extra | SHIFT));
    if (final == 'Z') return done(length, Key::extended(15));  // Shift+Tab
    if (final == '~' && p[0] == PASTE_START && p.size() == 1) return {true, length, std::nullopt, true};
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        const auto key = tildeKey(p[0]);
        if (!key) return done(length);
        unsigned m = modifiers;
        if (final == '^') m |= CTRL;
        if (final == '$') m |= SHIFT;
        if (final == '@') m |= CTRL | SHIFT;
        return done(length, namedKey(*key, m));
    }
    return done(length);
}

// s holds "ESC O"; i is the first byte after it.
Decoded decodeSs3(std::string_view s, size_t i, unsigned extra) {
    size_t j = i;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
    if (j >= s.size()) return INCOMPLETE;
    const std::vector<int> p = parameters(s.substr(i, j - i));
    const unsigned modifiers = extra | xtermModifiers(p.back());
    const char final = s[j];
    const size_t length = j + 1;
    if (const auto key = letterKey(final)) return done(length, namedKey(*key, modifiers));
    if (const auto key = rxvtArrow(final)) return done(length, namedKey(*key, extra | CTRL));
    if (final == 'M') return done(length, Key::character(keys::RETURN));  // keypad Enter
    if (final == 'X') return done(length, Key::character('='));
    static constexpr std::string_view keypad = "*+,-./0123456789";  // SS3 j..y
    if (final >= 'j' && final <= 'y') return done(length, Key::character(static_cast<uint8_t>(keypad[static_cast<size_t>(final - 'j')])));
    return done(length);
}

// s holds the start of a terminal string (ESC _, ESC ], ESC ^): a reply such
// as kitty's graphics answer, or an operating-system command. It ends with
// ESC \ or BEL; another Escape ends it and starts a sequence of its own.
Decoded decodeString(std::string_view s) {
    constexpr size_t LONGEST = 65536;
    for (size_t i = 2; i < s.size(); ++i) {
        if (s[i] == '\a') return done(i + 1);
        if (s[i] != ESC) continue;
        if (i + 1 >= s.size()) return INCOMPLETE;
        return done(s[i + 1] == '\\' ? i + 2 : i);
    }
    return s.size() > LONGEST ? done(s.size()) : INCOMPLETE;
}

bool startsString(char b) { return b == '_' || b == ']' || b == '^'; }

Decoded decodeEscape(std::string_view s, unsigned extra) {
    if (s.size() < 2) return INCOMPLETE;
    const char b = s[1];
    if (startsString(b) && extra == 0) return decodeString(s);
    if (b == '[') return decodeCsi(s, 2, extra);
    if (b == 'O') return decodeSs3(s, 2, extra);
    if (b == ESC && extra == 0) {
        // ESC ESC [ ... is Alt with a cursor or function key; ESC ESC alone is two Escapes.
        if (s.size() < 3) return INCOMPLETE;
        if (s[2] == '[' || s[2] == 'O') {
            const Decoded inner = decodeEscape(s.substr(1), ALT);
            return inner.complete ? done(inner.length + 1, inner.key) : INCOMPLETE;
        }
        return done(1, Key::character(keys::ESCAPE));
    }
    if (const auto alt = altKey(static_cast<uint8_t>(b))) return done(2, alt);
    return done(1, Key::character(keys::ESCAPE));
}

// A byte with the meta bit set: Alt with the byte's lower seven bits.
Decoded decodeMeta(uint8_t b) { return done(1, altKey(static_cast<uint8_t>(b & 0x7f))); }

Decoded decodeUtf8(std::string_view s) {
    const Utf8Char c = utf8CharAt(s);
    if (c.status == Utf8Char::Status::Incomplete) return INCOMPLETE;
    if (c.status == Utf8Char::Status::Invalid) return decodeMeta(static_cast<uint8_t>(s[0]));
    // A letter that code page 437 has is that letter (ü, é, ñ typed on a UTF-8 terminal).
    if (const auto ch = unicodeToCp437(c.codePoint)) return done(c.length, Key::character(*ch));
    // xterm's eight-bit input in UTF-8: Alt+letter arrives as the Latin-1 letter
    // with the high bit set; Alt+P, the one the program uses, as U+00F0.
    if (c.codePoint >= 0xc0 && c.codePoint <= 0xff && std::isalpha(static_cast<int>(c.codePoint & 0x7f)))
        return done(c.length, altKey(static_cast<uint8_t>(c.codePoint & 0x7f)));
    return done(c.length);
}

Decoded decode(std::string_view s) {
    const auto b = static_cast<uint8_t>(s[0]);
    if (b == ESC) return decodeEscape(s, 0);
    if (b >= 0x80) return decodeUtf8(s);
    return done(1, characterKey(b));
}

// What an incomplete sequence stands for once the terminal has sent nothing more.
Decoded settleIncomplete(std::string_view s) {
    const auto b = static_cast<uint8_t>(s[0]);
    if (b != ESC) return decodeMeta(b);
    if (s.size() >= 2 && startsString(s[1])) return done(s.size());  // a reply cut short: none of it is keys
    if (s.size() == 2)
        if (const auto alt = altKey(static_cast<uint8_t>(s[1]))) return done(2, alt);
    return done(1, Key::character(keys::ESCAPE));
}

// One character of pasted text, typed as pastedCharacter has it.
Decoded decodePasted(std::string_view s) {
    if (PASTE_END.starts_with(s.substr(0, PASTE_END.size()))) {
        if (s.size() < PASTE_END.size()) return INCOMPLETE;
        return done(PASTE_END.size());
    }
    const Utf8Char c = utf8CharAt(s);
    if (c.status == Utf8Char::Status::Incomplete) return INCOMPLETE;
    if (c.status == Utf8Char::Status::Invalid) return done(1);
    const auto ch = pastedCharacter(c.codePoint);
    if (!ch) return done(c.length);
    return done(c.length, Key::character(*ch));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    // Drop what was decoded already once it is most of the buffer, so a long
    // paste is decoded in linear time.
    if (pos_ > 0 && pos_ >= pending_.size() / 2) {
        pending_.erase(0, pos_);
        pos_ = 0;
    }
    pending_.append(bytes);
}

std::optional<Key> KeyDecoder::next(bool settle) {
    while (pos_ < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(pos_);
        Decoded d = pasting_ ? decodePasted(rest) : decode(rest);
        if (!d.complete) {
            if (!settle) return std::nullopt;
            d = pasting_ ? done(1) : settleIncomplete(rest);
        }
        pos_ += d.length;
        if (pasting_ && d.length == PASTE_END.size() && rest.starts_with(PASTE_END)) pasting_ = false;
        if (d.pasteStart) pasting_ = true;
        if (d.key) {
            lastPasted_ = pasting_;
            return d.key;
        }
    }
    pending_.clear();
    pos_ = 0;
    return std::nullopt;
}
