/*
 * Turns pasted UTF-8 into code page 437 bytes: the text is decoded one character at a time, and
 * each code point is either mapped or dropped.
 */
#include "platform/pasted_text.h"

#include "platform/cp437.h"

std::optional<uint8_t> pastedCharacter(char32_t codePoint) {
    const auto ch = unicodeToCp437(codePoint);
    if (!ch || *ch < 0x20 || *ch == 0x7f) return std::nullopt;
    return ch;
}

std::string pastedCharacters(std::string_view utf8) {
    std::string typed;
    while (!utf8.empty()) {
        const Utf8Char c = utf8CharAt(utf8);
        if (c.status == Utf8Char::Status::Incomplete) break;  // cut short at the end
        if (c.status == Utf8Char::Status::Invalid) {
            // Skipping a single byte lets decoding resume at the next valid character.
            utf8.remove_prefix(1);
            continue;
        }
        if (const auto ch = pastedCharacter(c.codePoint)) typed.push_back(static_cast<char>(*ch));
        utf8.remove_prefix(c.length);
    }
    return typed;
}
