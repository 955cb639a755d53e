// What pasted text types, and that a terminal's bracketed paste of the same
// text types the same characters.
#include "platform/pasted_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"

namespace {

std::string terminalPaste(const std::string& text) {
    KeyDecoder decoder;
    decoder.feed("\x1b[200~" + text + "\x1b[201~");
    std::string typed;
    while (const auto key = decoder.next(false)) {
        EXPECT_TRUE(decoder.pasted());
        typed.push_back(static_cast<char>(key->code));
    }
    return typed;
}

TEST(PastedText, KeepsWhatCodePage437ShowsAndNoControls) {
    const struct {
        std::string text;
        std::string typed;
    } cases[] = {
        {"/home/ann/designs\r\n", "/home/ann/designs"},
        {"a\tb\x1b[Dc\x7f", "ab[Dc"},                        // Tab, Escape and DEL type nothing
        {"M\xc3\xbcller 5\xc2\xb0", "M\x81ller 5\xf8"},     // ü and ° as code page 437 has them
        {"\xe2\x98\xba\xe2\x8c\x82x", "x"},                 // ☺ and ⌂ stand in code page 437's control positions
        {"\xe2\x82\xac" "5", "5"},                          // code page 437 has no €
        {"\xff" "a\xc3", "a"},                              // no UTF-8, and a character cut short
        {std::string("x\0y", 3), "xy"},                     // what follows a NUL is typed too
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pastedCharacters(c.text), c.typed) << ::testing::PrintToString(c.text);
        EXPECT_EQ(terminalPaste(c.text), c.typed) << "in a terminal: " << ::testing::PrintToString(c.text);
    }
}

}  // namespace
