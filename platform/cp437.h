#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// Characters that code page 437 lacks, and bytes that are no UTF-8, each
// become NAME_STAND_IN.
std::string utf8NameToCp437(std::string_view name);
constexpr char NAME_STAND_IN = '?';
