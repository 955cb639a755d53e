/*
 * Turns named keys and Alt combinations into the extended keys a PC keyboard reports, by table
 * lookup and small offsets. Named keys index one table whose column the modifiers choose. Alt with
 * a character tries letters first, then digits, punctuation and control codes, and yields nothing
 * if none match.
 */
#include "platform/key.h"

#include <array>
#include <cctype>
#include <string_view>

namespace keys {

uint8_t altLetterScan(char c) {
    // Rows of the PC keyboard with their first scan code.
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr uint8_t firstScan[] = {16, 30, 44};
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int r = 0; r < 3; ++r) {
        const auto pos = rows[r].find(lower);
        // Codes run consecutively along a row: 's' is at position 1 of the second row, so 30 + 1 =
        // 31.
        if (pos != std::string_view::npos) return static_cast<uint8_t>(firstScan[r] + pos);
    }
    return 0;
}

namespace {

// PC scan codes of each named key alone and with Shift, Ctrl and Alt.
struct ScanSet {
    uint8_t plain, shift, ctrl, alt;
};

// Indexed by the value of Named, so the rows must stay in the order of that enum.
constexpr std::array<ScanSet, 22> SCANS = {{
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {77, 77, 116, 157},   // Right
    {75, 75, 115, 155},   // Left
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // Page Up
    {81, 81, 118, 161},   // Page Down
    {82, 82, 146, 162},   // Insert
    {83, 83, 147, 163},   // Delete
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107}, {63, 88, 98, 108},
    {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
}};

}  // namespace

Key namedKey(Named key, unsigned modifiers) {
    const ScanSet& s = SCANS[static_cast<size_t>(key)];
    if (modifiers & (ALT | META)) return Key::extended(s.alt);
    if (modifiers & CTRL) return Key::extended(s.ctrl);
    if (modifiers & SHIFT) return Key::extended(s.shift);
    return Key::extended(s.plain);
}

std::optional<Key> altKey(uint8_t c) {
    if (const uint8_t scan = altLetterScan(static_cast<char>(c)); scan != 0) return Key::extended(scan);
    // '1' to '9' give 120 to 128; '0' follows with 129 from the punctuation table.
    if (c >= '1' && c <= '9') return Key::extended(static_cast<uint8_t>(120 + (c - '1')));
    static constexpr std::string_view punctuation = "0-=[];'`\\,./";
    // Parallel to the string above, where the escaped backslash counts as one character.
    static constexpr uint8_t punctuationScans[] = {129, 130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
    if (const auto pos = punctuation.find(static_cast<char>(c)); pos != std::string_view::npos)
        return Key::extended(punctuationScans[pos]);
    if (c == 127 || c == 8) return Key::extended(14);  // Alt+Backspace
    if (c == 13) return Key::extended(28);             // Alt+Return
    return std::nullopt;
}

}  // namespace keys
