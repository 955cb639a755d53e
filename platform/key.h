#pragma once
#include <cstdint>
#include <optional>

// One key as a PC keyboard reports it: a character, or NUL followed by a scan code.
struct Key {
    uint8_t code = 0;  // the character; 0 for an extended key
    uint8_t scan = 0;  // the scan code of an extended key

    bool isExtended() const { return code == 0; }
    static constexpr Key character(uint8_t c) { return Key{c, 0}; }
    static constexpr Key extended(uint8_t s) { return Key{0, s}; }
    friend bool operator==(const Key&, const Key&) = default;
};

namespace keys {
constexpr uint8_t RETURN = 13;
constexpr uint8_t ESCAPE = 27;
constexpr uint8_t BACKSPACE = 8;
constexpr uint8_t TAB = 9;
// PC scan codes of the extended keys.
constexpr uint8_t SCAN_F1 = 59;  // F1..F10 are 59..68
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_F11 = 133;
constexpr uint8_t SCAN_F12 = 134;
constexpr uint8_t SCAN_HOME = 71;
constexpr uint8_t SCAN_UP = 72;
constexpr uint8_t SCAN_PAGE_UP = 73;
constexpr uint8_t SCAN_LEFT = 75;
constexpr uint8_t SCAN_RIGHT = 77;
constexpr uint8_t SCAN_END = 79;
constexpr uint8_t SCAN_DOWN = 80;
constexpr uint8_t SCAN_PAGE_DOWN = 81;
constexpr uint8_t SCAN_INSERT = 82;
constexpr uint8_t SCAN_DELETE = 83;
constexpr uint8_t SCAN_ALT_P = 25;
constexpr uint8_t SCAN_ALT_L = 38;
constexpr uint8_t SCAN_ALT_O = 24;

// Scan code of Alt with a letter (PC layout), 0 when c is not a letter.
uint8_t altLetterScan(char c);

// The keys that have scan codes of their own, alone and with modifiers.
enum class Named { Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
                   F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

// Modifier bits (the bits of xterm's modifier parameter).
constexpr unsigned SHIFT = 1;
constexpr unsigned ALT = 2;
constexpr unsigned CTRL = 4;
constexpr unsigned META = 8;

// A named key with modifiers as the PC keyboard reports it; Alt (or Meta)
// wins over Ctrl, and Ctrl over Shift.
Key namedKey(Named key, unsigned modifiers);

// Alt with a character, as the PC keyboard reports it; nothing when the PC has no such key.
std::optional<Key> altKey(uint8_t c);
}  // namespace keys
