// The terminal key decoder over whole tables: every function key in every
// form a terminal sends it, Alt with every letter and digit in the Escape
// prefix and eight-bit forms, and a paste whose end marker is the last of
// the bytes fed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/support/decoded_keys.h"

namespace {

// PC scan codes: F1..F10 are 59..68 alone, 84..93 with Shift, 94..103 with
// Ctrl and 104..113 with Alt; F11 and F12 are 133/134, 135/136, 137/138, 139/140.
struct FunctionKeyScans {
    uint8_t plain, shift, ctrl, alt;
};
FunctionKeyScans scansOfF(int n) {
    if (n <= 10) {
        const auto base = static_cast<uint8_t>(n - 1);
        return {static_cast<uint8_t>(59 + base), static_cast<uint8_t>(84 + base), static_cast<uint8_t>(94 + base),
                static_cast<uint8_t>(104 + base)};
    }
    const auto base = static_cast<uint8_t>(n - 11);
    return {static_cast<uint8_t>(133 + base), static_cast<uint8_t>(135 + base), static_cast<uint8_t>(137 + base),
            static_cast<uint8_t>(139 + base)};
}

TEST(KeyDecoderTables, EveryFunctionKeyInEveryForm) {
    // The number of "CSI n ~" for F1..F12 (xterm for F5 and up, rxvt and tmux for all).
    const int tildeNumbers[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int n = 1; n <= 12; ++n) {
        const FunctionKeyScans scans = scansOfF(n);
        std::string f = "F";
        f += std::to_string(n);
        const std::string number = std::to_string(tildeNumbers[n - 1]);
        expectDecoded("\x1b[" + number + "~", Key::extended(scans.plain), f + " CSI ~");
        // xterm's modifier parameters: 2 Shift, 3 Alt, 5 Ctrl.
        expectDecoded("\x1b[" + number + ";2~", Key::extended(scans.shift), "Shift+" + f);
        expectDecoded("\x1b[" + number + ";3~", Key::extended(scans.alt), "Alt+" + f);
        expectDecoded("\x1b[" + number + ";5~", Key::extended(scans.ctrl), "Ctrl+" + f);
        // rxvt: $ Shift, ^ Ctrl; Alt as an Escape before the key.
        expectDecoded("\x1b[" + number + "$", Key::extended(scans.shift), "rxvt Shift+" + f);
        expectDecoded("\x1b[" + number + "^", Key::extended(scans.ctrl), "rxvt Ctrl+" + f);
        expectDecoded("\x1b\x1b[" + number + "~", Key::extended(scans.alt), "Escape-prefixed " + f);
        if (n <= 4) {
            const std::string letter(1, static_cast<char>('P' + n - 1));
            expectDecoded("\x1bO" + letter, Key::extended(scans.plain), f + " SS3");
            expectDecoded("\x1b[1;2" + letter, Key::extended(scans.shift), "xterm Shift+" + f);
            expectDecoded("\x1b[1;5" + letter, Key::extended(scans.ctrl), "xterm Ctrl+" + f);
            expectDecoded("\x1b[1;3" + letter, Key::extended(scans.alt), "xterm Alt+" + f);
        }
        if (n <= 5) expectDecoded("\x1b[[" + std::string(1, static_cast<char>('A' + n - 1)), Key::extended(scans.plain), "Linux console " + f);
    }
}

// Alt with a letter has the scan code of the letter's key on the PC keyboard,
// whatever its case: the rows QWERTYUIOP from 16, ASDFGHJKL from 30, ZXCVBNM from 44.
uint8_t altScanOf(char letter) {
    const std::string rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint8_t first[3] = {16, 30, 44};
    const char lower = static_cast<char>(letter | 0x20);
    for (int r = 0; r < 3; ++r)
        if (const size_t at = rows[r].find(lower); at != std::string::npos) return static_cast<uint8_t>(first[r] + at);
    return 0;
}

// The Latin-1 letters that code page 437 has: typed as UTF-8 they are those
// letters, never Alt keys, so the eight-bit Alt of their ASCII letter cannot
// come as UTF-8. Each is the ASCII letter with the high bit set, with its code page 437 code.
struct Cp437Letter {
    char ascii;
    uint8_t cp437;
};
const Cp437Letter LATIN1_IN_CP437[] = {
    {'D', 142}, {'E', 143}, {'F', 146}, {'G', 128}, {'I', 144}, {'Q', 165}, {'V', 153},  // Ä Å Æ Ç É Ñ Ö
    {'a', 160}, {'b', 131}, {'d', 132}, {'e', 134}, {'f', 145}, {'g', 135}, {'h', 138}, {'i', 130},
    {'j', 136}, {'k', 137}, {'l', 141}, {'m', 161}, {'n', 140}, {'o', 139}, {'q', 164}, {'r', 149},
    {'s', 162}, {'t', 147}, {'v', 148}, {'w', 246}, {'y', 151}, {'z', 163},  // á â ä å æ ç è é ê ë ì í î ï ñ ò ó ô ö ÷ ù ú
};

std::string utf8Of(unsigned codePoint) {
    return {static_cast<char>(0xc0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3f))};
}

TEST(KeyDecoderTables, AltWithEveryLetterInEveryForm) {
    for (const std::string letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
        for (const char c : letters) {
            const std::string what = std::string("Alt+") + c;
            const Key alt = Key::extended(altScanOf(c));
            // Alt as an Escape before the letter (xterm's metaSendsEscape, most terminals).
            expectDecoded(std::string("\x1b") + c, alt, what + " Escape prefix");
            // The meta bit: the letter's byte with the high bit set (xterm's eight-bit input).
            expectDecoded(std::string(1, static_cast<char>(c | 0x80)), alt, what + " meta bit");
            // The same in UTF-8: the Latin-1 character of that byte.
            const unsigned latin1 = static_cast<unsigned char>(c) | 0x80;
            Key utf8Key = alt;
            for (const Cp437Letter& l : LATIN1_IN_CP437)
                if (l.ascii == c) utf8Key = Key::character(l.cp437);
            expectDecoded(utf8Of(latin1), utf8Key, what + " as UTF-8");
        }
    }
}

// Alt with a digit: 1..9 are scan codes 120..128 and 0 is 129. macOS
// terminals send Option+digit so when Option is set to act as Meta (an
// Escape before the digit); without it Option+digit types a character of its
// own (¡, ™, £ …), which is no Alt key.
TEST(KeyDecoderTables, AltAndOptionWithEveryDigit) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        const Key alt = Key::extended(static_cast<uint8_t>(digit == '0' ? 129 : 120 + (digit - '1')));
        expectDecoded(std::string("\x1b") + digit, alt, std::string("Alt+") + digit + " Escape prefix");
        expectDecoded(std::string(1, static_cast<char>(digit | 0x80)), alt, std::string("Alt+") + digit + " meta bit");
    }
}

// The end marker of a bracketed paste as the very last bytes fed: the paste
// is over at once, without waiting for more input or for the time-out.
TEST(KeyDecoderTables, PasteEndingAtTheEndOfTheBytesIsOver) {
    const std::string start = "\x1b[200~";
    const std::string end = "\x1b[201~";
    struct Case {
        const char* what;
        std::vector<std::string> feeds;
    };
    const Case cases[] = {
        {"in one read", {start + "ab" + end}},
        {"the end marker a read of its own", {start + "ab", end}},
        {"the end marker split over two reads", {start + "ab\x1b[2", "01~"}},
        {"an empty paste", {start + end}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        std::string typed;
        for (const std::string& bytes : c.feeds) {
            decoder.feed(bytes);
            while (const auto key = decoder.next(false)) {
                EXPECT_TRUE(decoder.pasted()) << c.what;
                typed += static_cast<char>(key->code);
            }
        }
        EXPECT_EQ(typed, std::string(c.what) == std::string("an empty paste") ? "" : "ab") << c.what;
        EXPECT_FALSE(decoder.pasting()) << c.what << ": the paste still waits for its end";
        EXPECT_FALSE(decoder.hasPending()) << c.what;
        decoder.feed("q");
        const auto key = decoder.next(false);
        ASSERT_TRUE(key.has_value()) << c.what;
        EXPECT_EQ(*key, Key::character('q')) << c.what;
        EXPECT_FALSE(decoder.pasted()) << c.what << ": a key typed after the paste";
    }
}

}  // namespace
