#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What pasted text types into a line being entered, in a terminal and on the
// web page alike.

// The code page 437 character a pasted code point types; nothing for a
// character code page 437 lacks and for control characters (line breaks,
// Escape, Tab), so a paste never ends or clears a line.
std::optional<uint8_t> pastedCharacter(char32_t codePoint);

// The code page 437 characters a pasted UTF-8 text types, in order; bytes
// that are no UTF-8 type nothing.
std::string pastedCharacters(std::string_view utf8);
