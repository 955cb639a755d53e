#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code page 437 characters the screens draw with.
namespace cp437 {
constexpr uint8_t ARROW_RIGHT = 26;
constexpr uint8_t ARROW_LEFT = 27;
constexpr uint8_t VERTICAL = 179;             // │
constexpr uint8_t DOUBLE_TOP_RIGHT = 184;     // ╕ double horizontal, single vertical
constexpr uint8_t DOUBLE_BOTTOM_RIGHT = 190;  // ╛
constexpr uint8_t TOP_RIGHT = 191;            // ┐
constexpr uint8_t BOTTOM_LEFT = 192;          // └
constexpr uint8_t HORIZONTAL = 196;           // ─
constexpr uint8_t DOUBLE_HORIZONTAL = 205;    // ═
constexpr uint8_t DOUBLE_BOTTOM_LEFT = 212;   // ╘
constexpr uint8_t DOUBLE_TOP_LEFT = 213;      // ╒
constexpr uint8_t BOTTOM_RIGHT = 217;         // ┘
constexpr uint8_t TOP_LEFT = 218;             // ┌
}  // namespace cp437

// The characters that show nothing: NUL, the space and the no-break space (255).
constexpr bool isBlankCp437(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

// The Unicode code point of a code page 437 character.
char32_t cp437ToUnicode(uint8_t ch);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
// The code page 437 character of a code point: ASCII as itself, the rest
// by the table; nothing when code page 437 has no such character.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// The character that UTF-8 text holds at its start.
struct Utf8Char {
    enum class Status { Complete, Incomplete, Invalid } status;
    size_t length;         // bytes of a complete character
    char32_t codePoint;
};
Utf8Char utf8CharAt(std::string_view text);

// File names as the program shows and types them (code page 437) and as the
// file system holds them (UTF-8). A name's ASCII bytes, control characters
// included, stay as they are either way.
std::string cp437NameToUtf8(std::string_view name);
// A file system's name as text that UTF-8 output can hold (the report, its
// JSON and SVG): valid UTF-8 as it is, and each byte that is no UTF-8 as
// U+FFFD, the replacement character.
std::string validUtf8Name(std::string_view name);
// A file system's name on the screen: its valid UTF-8 (validUtf8Name), with
// the characters that code page 437 lacks, U+FFFD among them, as NAME_STAND_IN.
std::string utf8NameToCp437(std::string_view name);
constexpr char NAME_STAND_IN = '?';
// A file system's name as UTF-8 text for a person (the text report, the SVG,
// messages): validUtf8Name, with each control character as the screen shows
// it, so that none reaches a terminal: C0 controls and DEL as their code page
// 437 characters (ESC as U+2190 '←'), C1 controls as NAME_STAND_IN.
std::string printableUtf8Name(std::string_view name);
