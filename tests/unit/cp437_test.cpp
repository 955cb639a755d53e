/*
 * Checks the conversions between code page 437, Unicode and UTF-8, from single characters up to
 * whole file names. The first two tests look at the byte table, by chosen pairs and then by
 * properties that hold over a range of bytes. The name tests run tables of inputs through the
 * conversions for output, for the screen and for a terminal, with the first column naming the case
 * in a failure message. The tests share no state.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, CharactersTheProgramWritesAndSpotChecks) {
    const std::pair<int, char32_t> cases[] = {
        {26, U'→'},  {27, U'←'},  {179, U'│'}, {184, U'╕'}, {190, U'╛'}, {191, U'┐'}, {192, U'└'},
        {196, U'─'}, {205, U'═'}, {212, U'╘'}, {213, U'╒'}, {217, U'┘'}, {218, U'┌'}, {'A', U'A'},
        {' ', U' '}, {'~', U'~'}, {1, U'☺'},  {127, U'⌂'}, {128, U'Ç'},  {130, U'é'},  {176, U'░'},
        {219, U'█'}, {224, U'α'}, {227, U'π'}, {241, U'±'}, {248, U'°'}, {254, U'■'}, {0, U' '},
    };
    for (const auto& [byte, expected] : cases)
        EXPECT_EQ(static_cast<uint32_t>(cp437ToUnicode(static_cast<uint8_t>(byte))), static_cast<uint32_t>(expected)) << "byte " << byte;
}

TEST(Cp437, PrintableCharactersAreDistinctAndNoneIsAControlCode) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it gives a space, as byte 32 does, and would count as a repeat.
    for (int c = 1; c < 255; ++c) {
        const char32_t u = cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_GE(u, 0x20u) << "byte " << c;
        // DEL and the C1 controls, 0x7f to 0x9f, are excluded here, the controls below 0x20 by the
        // check before.
        EXPECT_FALSE(u >= 0x7f && u < 0xa0) << "byte " << c;
        EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats U+" << std::hex << static_cast<uint32_t>(u);
    }
}

// Each call appends, so the string grows by one, two and three bytes to six in all.
TEST(Cp437, Utf8OfOneTwoAndThreeByteCharacters) {
    std::string out;
    appendUtf8(out, U'A');
    appendUtf8(out, U'é');
    appendUtf8(out, U'┌');
    EXPECT_EQ(out, "A\xc3\xa9\xe2\x94\x8c");
}

// A file system's name for UTF-8 output and for the screen: valid UTF-8
// stays, each byte that is no UTF-8 is U+FFFD, shown on the screen as '?'.
TEST(Cp437, NamesThatAreNotUtf8) {
    const std::string R = "\xef\xbf\xbd";  // U+FFFD
    // Invalid input is replaced byte by byte, valid characters one by one: the cut sequence e6 97
    // gives two marks, while the six bytes of two valid characters give two question marks on the
    // screen.
    const struct {
        const char* why;
        std::string name, utf8, screen;
    } cases[] = {
        {"ASCII", "cass", "cass", "cass"},
        {"a letter of code page 437", "M\xc3\xbcller", "M\xc3\xbcller", "M\x81ller"},
        {"letters outside code page 437", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", "??"},
        {"a byte that starts nothing", "bad\xffname", "bad" + R + "name", "bad?name"},
        {"a sequence cut short", "cut\xe6\x97", "cut" + R + R, "cut??"},
        {"a lead byte before ASCII", "a\xc3z", "a" + R + "z", "a?z"},
        {"an overlong slash", "\xc0\xaf", R + R, "??"},
        {"a surrogate", "\xed\xa0\x80", R + R + R, "???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validUtf8Name(c.name), c.utf8) << c.why;
        EXPECT_EQ(utf8NameToCp437(c.name), c.screen) << c.why;
    }
}

// A name for a person's terminal: each control character as the screen
// shows it (its code page 437 character), everything else as valid UTF-8.
TEST(Cp437, PrintableNamesHoldNoControlCharacter) {
    // U+009B written as c2 9b is valid UTF-8 but a control without a code page 437 character, so
    // it becomes '?'. The bare byte 9b is not UTF-8 and becomes U+FFFD.
    const struct {
        const char* why;
        std::string name, shown;
    } cases[] = {
        {"letters", "M\xc3\xbcller", "M\xc3\xbcller"},
        {"ESC and BEL of a title sequence", "a\x1b]0;t\x07", "a\xe2\x86\x90]0;t\xe2\x80\xa2"},
        {"tab, line feed and carriage return", "\t\n\r", "\xe2\x97\x8b\xe2\x97\x99\xe2\x99\xaa"},
        {"DEL", "\x7f", "\xe2\x8c\x82"},
        {"the C1 controls CSI and APC", "\xc2\x9b\xc2\x9f", "??"},
        {"the first character after C1", "\xc2\xa0", "\xc2\xa0"},
        {"a byte that is no UTF-8", "\x9b", "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableUtf8Name(c.name), c.shown) << c.why;
}

}  // namespace
