#pragma once
#include <cstdint>
#include <string>

// The Unicode code point of a code page 437 character.
char32_t cp437ToUnicode(uint8_t ch);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
