#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The Unicode code point of a code page 437 character.
char32_t cp437ToUnicode(uint8_t ch);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
// The code page 437 character above 127 that shows a code point, if any.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);
