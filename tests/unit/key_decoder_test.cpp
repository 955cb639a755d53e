/*
 * Feeds terminal bytes to a KeyDecoder and compares the keys that come out with PC keys, which are
 * either characters in code page 437 or extended scan codes. Bytes go in through feed, and next is
 * called until it has no key to give. With false, next holds back a sequence that may still go on;
 * with true, it treats the wait as over and gives what is there. pasted tells whether the key just
 * returned came from a paste, so it has to be read before the next call, while pasting tells
 * whether a paste is still open.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decoded_keys.h"

namespace {

// The cast to uint8_t keeps codes above 127 right where char is signed: char(241) is negative
// there, but becomes 241 again.
Key ch(char c) { return Key::character(static_cast<uint8_t>(c)); }
Key ext(uint8_t scan) { return Key::extended(scan); }

// One row of the table: the terminal's name only labels a failure, and an empty list of keys means
// that the bytes must produce nothing.
struct Case {
    const char* terminal;
    std::string bytes;
    std::vector<Key> keys;
};

TEST(KeyDecoder, SequencesOfXtermTmuxLinuxConsoleAndRxvt) {
    // Some rows depend on nothing following the bytes: "\x1b[" alone is Alt with the bracket, scan
    // code 26, but with a D after it is cursor left. Literals are split, as in "\x1b" "1", where
    // the next character is a hex digit that would otherwise become part of the escape.
    const std::vector<Case> cases = {
        // plain keys
        {"any", "L", {ch('L')}},
        {"any", "\r", {ch(13)}},
        {"any", "\n", {ch(13)}},
        {"any", "\x7f", {ch(8)}},
        {"any", "\x08", {ch(8)}},
        {"any", "\t", {ch(9)}},
        {"any", "\x1b", {ch(27)}},
        {"any", "12.5\r", {ch('1'), ch('2'), ch('.'), ch('5'), ch(13)}},
        // cursor keys, normal and application mode
        {"xterm", "\x1b[D", {ext(75)}},
        {"xterm", "\x1b[C", {ext(77)}},
        {"xterm", "\x1b[A", {ext(72)}},
        {"xterm", "\x1b[B", {ext(80)}},
        {"xterm app", "\x1bOD", {ext(75)}},
        {"xterm app", "\x1bOC", {ext(77)}},
        {"xterm", "\x1b[1;5C", {ext(116)}},
        {"xterm", "\x1b[1;2D", {ext(75)}},
        {"xterm", "\x1b[1;3D", {ext(155)}},
        {"rxvt", "\x1b[c", {ext(77)}},
        {"rxvt", "\x1bOd", {ext(115)}},
        // function keys
        {"xterm", "\x1bOP", {ext(59)}},
        {"xterm", "\x1bOS", {ext(62)}},
        {"xterm", "\x1b[15~", {ext(63)}},
        {"xterm", "\x1b[21~", {ext(68)}},
        {"xterm", "\x1b[23~", {ext(133)}},
        {"xterm", "\x1b[24~", {ext(134)}},
        {"xterm", "\x1b[1;2P", {ext(84)}},
        {"xterm", "\x1b[21;5~", {ext(103)}},
        {"linux", "\x1b[[A", {ext(59)}},
        {"linux", "\x1b[[E", {ext(63)}},
        {"rxvt", "\x1b[11~", {ext(59)}},
        {"rxvt", "\x1b[14~", {ext(62)}},
        {"rxvt", "\x1b[21^", {ext(103)}},
        {"rxvt", "\x1b[21$", {ext(93)}},
        // editing keys
        {"xterm", "\x1b[H", {ext(71)}},
        {"xterm", "\x1b[F", {ext(79)}},
        {"xterm", "\x1bOH", {ext(71)}},
        {"tmux", "\x1b[1~", {ext(71)}},
        {"tmux", "\x1b[4~", {ext(79)}},
        {"rxvt", "\x1b[7~", {ext(71)}},
        {"rxvt", "\x1b[8~", {ext(79)}},
        {"any", "\x1b[2~", {ext(82)}},
        {"any", "\x1b[3~", {ext(83)}},
        {"any", "\x1b[5~", {ext(73)}},
        {"any", "\x1b[6~", {ext(81)}},
        {"xterm", "\x1b[Z", {ext(15)}},
        // keypad in application mode
        {"xterm app", "\x1bOM", {ch(13)}},
        {"xterm app", "\x1bOn", {ch('.')}},
        {"xterm app", "\x1bOp", {ch('0')}},
        {"xterm app", "\x1bOm", {ch('-')}},
        // Alt as an Escape prefix, the meta bit, and UTF-8 Latin-1 letters
        {"xterm", "\x1bp", {ext(25)}},
        {"xterm", "\x1bP", {ext(25)}},
        {"xterm", "\x1bx", {ext(45)}},
        {"xterm", "\x1bl", {ext(38)}},
        {"xterm", "\x1b" "1", {ext(120)}},
        {"meta bit", "\xf0", {ext(25)}},
        {"meta bit", "\xe1", {ext(30)}},
        {"utf-8 meta", "\xc3\xb0", {ext(25)}},
        {"utf-8 meta", "\xc3\xa3", {ext(46)}},  // U+00E3 has no code page 437 form: Alt+C
        {"xterm", "\x1b\x1b[C", {ext(157)}},
        // Escape and what follows it
        {"any", "\x1b\x1b", {ch(27), ch(27)}},
        {"any", "\x1b\r", {ext(28)}},
        {"any", "\x1b[", {ext(26)}},
        {"any", "\x1b" "O", {ext(24)}},
        {"any", "\x1b~", {ch(27), ch('~')}},
        // typed characters with a code page 437 form, and the others
        {"utf-8", "\xc2\xb1", {ch(static_cast<char>(241))}},
        {"utf-8", "\xe2\x94\x82", {ch(static_cast<char>(179))}},
        {"utf-8", "\xe2\x82\xac", {}},
        // accented letters that code page 437 has are those letters, not Alt keys
        {"utf-8", "\xc3\xa1", {ch(static_cast<char>(160))}},
        {"utf-8", "M\xc3\xbcller", {ch('M'), ch(static_cast<char>(129)), ch('l'), ch('l'), ch('e'), ch('r')}},
        {"utf-8", "\xc3\xa9\xc3\x89\xc3\xb1", {ch(static_cast<char>(130)), ch(static_cast<char>(144)), ch(static_cast<char>(164))}},
        // sequences with no PC key are dropped whole, keys around them stay
        {"xterm", "a\x1b[?62;4c" "b", {ch('a'), ch('b')}},
        {"xterm", "\x1b[<0;10;5M", {}},
        {"xterm", "\x1b[I", {}},
        {"xterm", "\x1b[99~x", {ch('x')}},
        {"any", "\x1b[C\x1b[D\r", {ext(77), ext(75), ch(13)}},
        // replies to the start-up queries that arrive late, whole or cut short
        {"kitty", "a\x1b_Gi=31;OK\x1b\\b", {ch('a'), ch('b')}},
        {"kitty", "\x1b_Gi=31;EINVAL:bad\x1b\\", {}},
        {"kitty", "\x1b_Gi=31;O", {}},
        {"xterm", "\x1b]11;rgb:0000/0000/0000\x07x", {ch('x')}},
        {"xterm", "\x1b]11;rgb:0000\x1b[D", {ext(75)}},  // an Escape ends a string cut short
        {"xterm", "\x1b[?2;0;480;325S\x1b[4;325;480t\x1b[?63;4c", {}},
        {"xterm", "\x1b[?2;3;0S\x1b[?2;0;S\x1b[4;;t", {}},
    };
    for (const Case& c : cases) {
        expectDecoded(c.bytes, c.keys, c.terminal);
    }
}

TEST(KeyDecoder, PastedTextIsMarkedAndHoldsNoControls) {
    KeyDecoder decoder;
    // The paste holds a line break, an Escape sequence and a letter in UTF-8; it arrives in two parts.
    decoder.feed("x\x1b[200~ab\r\n\x1b[Dq\xc3");
    // Each key is stored with its paste mark at once, because the mark belongs to the key last
    // returned.
    std::vector<std::pair<Key, bool>> keys;
    while (const auto key = decoder.next(false)) keys.emplace_back(*key, decoder.pasted());
    decoder.feed("\xbc\x1b[201~y");
    while (const auto key = decoder.next(false)) keys.emplace_back(*key, decoder.pasted());
    // Within the paste the line break and the Escape are dropped, so the rest of the cursor
    // sequence comes out as the plain characters [ and D. The byte 0xc3 at the end of the first
    // part waits for 0xbc in the second, and together they are one letter, code 129. The y follows
    // the end marker and is typed text again.
    const std::vector<std::pair<Key, bool>> expected = {
        {ch('x'), false}, {ch('a'), true}, {ch('b'), true}, {ch('['), true}, {ch('D'), true},
        {ch('q'), true},  {ch(static_cast<char>(129)), true}, {ch('y'), false}};
    EXPECT_EQ(keys, expected);
}

TEST(KeyDecoder, PasteWithoutItsEndCanBeEnded) {
    KeyDecoder decoder;
    decoder.feed("\x1b[200~ab");
    EXPECT_EQ(decoder.next(false), ch('a'));
    EXPECT_TRUE(decoder.pasting());
    EXPECT_EQ(decoder.next(false), ch('b'));
    // Stands in for the end marker that never came. Without it the q would still count as pasted.
    decoder.endPaste();
    decoder.feed("q");
    EXPECT_EQ(decoder.next(false), ch('q'));
    EXPECT_FALSE(decoder.pasted());
}

// Each read arrives before the one before it is decoded whole, so the decoded
// part is dropped from the front of the buffer while keys are still pending.
TEST(KeyDecoder, LongPasteFedFasterThanItIsDecodedLosesAndRepeatsNothing) {
    KeyDecoder decoder;
    decoder.feed("\x1b[200~");
    std::string sent;
    std::string decoded;
    for (int i = 0; i < 64; ++i) {
        std::string chunk;
        // The letters run on through the alphabet from one chunk to the next: 1000 % 26 is 12, so
        // the second chunk starts with m. A lost or repeated piece therefore breaks the sequence
        // and shows in the comparison.
        for (int j = 0; j < 1000; ++j) chunk += static_cast<char>('a' + (i * 1000 + j) % 26);
        sent += chunk;
        decoder.feed(chunk);
        // Takes 700 of every 1000 characters, so 300 more stay behind each round and 19200 are
        // pending after the last. There is always a key to take, which the dereference relies on.
        for (int k = 0; k < 700; ++k) decoded += static_cast<char>(decoder.next(false)->code);
    }
    decoder.feed("\x1b[201~q");
    while (const auto key = decoder.next(false)) {
        // The first key without the paste mark must be the q after the end marker. It ends the
        // loop, and nothing may be pending after it.
        if (!decoder.pasted()) {
            EXPECT_EQ(*key, ch('q'));
            break;
        }
        decoded += static_cast<char>(key->code);
    }
    EXPECT_EQ(decoded, sent);
    EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoder, IncompleteSequenceWaitsForItsRest) {
    KeyDecoder decoder;
    // These bytes alone could be Alt with a bracket, so next(false) has to wait. The parts add up
    // to "\x1b[21~", which is F10 with scan code 68.
    decoder.feed("\x1b[");
    EXPECT_FALSE(decoder.next(false));
    decoder.feed("2");
    EXPECT_FALSE(decoder.next(false));
    decoder.feed("1~");
    EXPECT_EQ(decoder.next(false), Key::extended(68));
    EXPECT_FALSE(decoder.hasPending());

    // The same for a UTF-8 character cut in two: 0xc3 0xb0 is U+00F0, the letter p with its high
    // bit set, and so Alt+P with scan code 25.
    decoder.feed("\xc3");
    EXPECT_FALSE(decoder.next(false));
    decoder.feed("\xb0");
    EXPECT_EQ(decoder.next(false), Key::extended(25));
}

TEST(KeyDecoder, LoneEscapeOnlyAfterTheTimeOut) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    // An Escape may be the start of a longer sequence, so it is kept as pending and not returned.
    // Only next(true), the call for a time-out, makes it a key.
    EXPECT_FALSE(decoder.next(false));
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_EQ(decoder.next(true), Key::character(27));
    EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoder, OverlongSequenceIsDroppedNotHeld) {
    KeyDecoder decoder;
    // A hundred digits without a final character are more than the decoder holds for one sequence.
    // It drops them without waiting for a time-out, and the q fed afterwards is decoded as an
    // ordinary key and not as the end of the sequence.
    decoder.feed("\x1b[" + std::string(100, '1'));
    EXPECT_FALSE(decoder.next(false));
    EXPECT_FALSE(decoder.hasPending());
    decoder.feed("q");
    EXPECT_EQ(decoder.next(false), Key::character('q'));
}

}  // namespace
