#pragma once
#include <cstdint>
#include <string>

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

// The Unicode code point of a code page 437 character.
char32_t cp437ToUnicode(uint8_t ch);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
