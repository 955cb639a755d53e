// The page's key presses against the PC keys the terminal back end gives for
// the same keys, and the presses the page leaves to the browser.
#include "platform/browser/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using keys::ALT;
using keys::CTRL;
using keys::META;
using keys::SHIFT;

// The four flags are passed by position, so their order has to stay shift, ctrl, alt, meta; two
// swapped bools would still compile. Modifiers combine with |, as in CTRL | ALT.
DomKeyEvent press(const std::string& key, const std::string& code, unsigned modifiers = 0) {
    return {key, code, (modifiers & SHIFT) != 0, (modifiers & CTRL) != 0, (modifiers & ALT) != 0, (modifiers & META) != 0};
}

// Only the code or the scan code takes part in a comparison. The "0," keeps an extended key apart
// from a character whose code equals its scan code.
std::string describe(const std::optional<Key>& key) {
    if (!key) return "nothing";
    std::string text = key->isExtended() ? "<0," : "<";
    text += std::to_string(key->isExtended() ? key->scan : key->code);
    text += ">";
    return text;
}

// Each call has its own decoder, so no bytes carry over between cases. The second request, with
// true, is made only when the first gives no key; a lone \x1b, for one, also begins longer
// sequences such as \x1b[D.
std::optional<Key> decodeTerminal(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    if (auto key = decoder.next(false)) return key;
    return decoder.next(true);
}

struct SameAsTerminal {
    DomKeyEvent event;
    std::string terminalBytes;  // what xterm sends for the same key
};

TEST(BrowserKeys, PressesGiveTheKeysTheTerminalGives) {
    // The bytes of Alt+1 are two literals because a hex escape takes every hex digit that follows:
    // "\x1b1" would be one escape, not ESC and a 1.
    const std::vector<SameAsTerminal> cases = {
        {press("l", "KeyL"), "l"},
        {press("L", "KeyL", SHIFT), "L"},
        {press("7", "Digit7"), "7"},
        {press(".", "Period"), "."},
        {press("-", "Minus"), "-"},
        {press("Enter", "Enter"), "\r"},
        {press("Enter", "NumpadEnter"), "\r"},
        {press("Backspace", "Backspace"), "\x7f"},
        {press("Escape", "Escape"), "\x1b"},
        {press("Tab", "Tab"), "\t"},
        {press("Tab", "Tab", SHIFT), "\x1b[Z"},
        {press("ArrowLeft", "ArrowLeft"), "\x1b[D"},
        {press("ArrowRight", "ArrowRight"), "\x1b[C"},
        {press("ArrowUp", "ArrowUp"), "\x1b[A"},
        {press("Home", "Home"), "\x1b[H"},
        {press("Delete", "Delete"), "\x1b[3~"},
        {press("F1", "F1"), "\x1bOP"},
        {press("F10", "F10"), "\x1b[21~"},
        {press("F10", "F10", SHIFT), "\x1b[21;2~"},
        {press("ArrowRight", "ArrowRight", SHIFT), "\x1b[1;2C"},
        {press("p", "KeyP", ALT), "\x1bp"},
        {press("x", "KeyX", ALT), "\x1bx"},
        {press("1", "Digit1", ALT), "\x1b" "1"},
        {press("Enter", "Enter", ALT), "\x1b\r"},
    };
    for (const auto& c : cases) {
        const std::optional<Key> terminal = decodeTerminal(c.terminalBytes);
        // Without this stop, bytes the decoder cannot read would give "nothing" on both sides and
        // the comparison could pass.
        ASSERT_TRUE(terminal) << c.event.key;
        EXPECT_EQ(describe(pcKeyFor(c.event)), describe(terminal)) << c.event.key << " with modifiers";
    }
}

TEST(BrowserKeys, AltTakesThePhysicalLetterWhateverTheLayoutTypes) {
    // Option+P on a Mac types a pi; the program still gets Alt+P.
    EXPECT_EQ(describe(pcKeyFor(press("\xcf\x80", "KeyP", ALT))), describe(Key::extended(keys::SCAN_ALT_P)));
    // Shift turns the typed letter into "P", yet the expected scan code is the one without Shift.
    EXPECT_EQ(describe(pcKeyFor(press("P", "KeyP", ALT | SHIFT))), describe(Key::extended(keys::SCAN_ALT_P)));
}

TEST(BrowserKeys, CharactersOfCodePage437AndAltGraphAreTypedAsThemselves) {
    // The page, unlike a terminal's eight-bit input, tells an accented letter from Alt with a letter.
    EXPECT_EQ(describe(pcKeyFor(press("\xc3\xa9", "Quote"))), describe(Key::character(130)));  // é
    // Browsers can report AltGr as Ctrl with Alt, and AltGr+Q types @ on a German keyboard. The
    // next press has the same modifiers but types no character, so it gives no key.
    EXPECT_EQ(describe(pcKeyFor(press("@", "KeyQ", CTRL | ALT))), describe(Key::character('@')));
    EXPECT_EQ(describe(pcKeyFor(press("ArrowLeft", "ArrowLeft", CTRL | ALT))), "nothing");
}

TEST(BrowserKeys, TheBrowsersOwnShortcutsAndNonKeysStayTheBrowsers) {
    // Several of these differ from accepted presses only by a modifier: a plain ArrowLeft gives a
    // key, with Alt it does not.
    const std::vector<DomKeyEvent> left = {
        press("c", "KeyC", CTRL),          press("v", "KeyV", META),
        press("r", "KeyR", CTRL),          press("Tab", "Tab", CTRL),
        press("F5", "F5"),                 press("F11", "F11"),
        press("F12", "F12"),               press("ArrowLeft", "ArrowLeft", ALT),
        press("ArrowRight", "ArrowRight", ALT), press("Shift", "ShiftLeft", SHIFT),
        press("Alt", "AltLeft", ALT),      press("Dead", "BracketLeft"),
        press("Unidentified", ""),         press("\xe2\x82\xac", "KeyE"),  // the euro sign: not in code page 437
    };
    for (const DomKeyEvent& event : left) EXPECT_EQ(describe(pcKeyFor(event)), "nothing") << event.key;
}

}  // namespace
