#include "platform/browser/dom_keys.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace {

using keys::Named;

constexpr std::array<std::pair<std::string_view, Named>, 22> NAMED_KEYS = {{
    {"ArrowUp", Named::Up},      {"ArrowDown", Named::Down},     {"ArrowRight", Named::Right},
    {"ArrowLeft", Named::Left},  {"Home", Named::Home},          {"End", Named::End},
    {"PageUp", Named::PageUp},   {"PageDown", Named::PageDown},  {"Insert", Named::Insert},
    {"Delete", Named::Delete},   {"F1", Named::F1},              {"F2", Named::F2},
    {"F3", Named::F3},           {"F4", Named::F4},              {"F5", Named::F5},
    {"F6", Named::F6},           {"F7", Named::F7},              {"F8", Named::F8},
    {"F9", Named::F9},           {"F10", Named::F10},            {"F11", Named::F11},
    {"F12", Named::F12},
}};

std::optional<Named> namedKeyCalled(std::string_view name) {
    for (const auto& [domName, key] : NAMED_KEYS)
        if (domName == name) return key;
    return std::nullopt;
}

// Reload, full screen, developer tools and history stay the browser's.
bool browserKeeps(Named key, bool alt) {
    if (key == Named::F5 || key == Named::F11 || key == Named::F12) return true;
    return alt && (key == Named::Left || key == Named::Right);
}

// The one code point of a key name that is a single character, or nothing.
std::optional<char32_t> singleCodePoint(std::string_view text) {
    const Utf8Char c = utf8CharAt(text);
    if (c.status != Utf8Char::Status::Complete || c.length != text.size()) return std::nullopt;
    return c.codePoint;
}

// Alt with a key: the physical letter or digit when there is one, so that
// layouts where Alt changes the character (Option on a Mac) still give the
// PC's Alt+letter.
std::optional<Key> altPress(const DomKeyEvent& event, char32_t cp) {
    const std::string_view code = event.code;
    if (code.size() == 4 && code.starts_with("Key")) return keys::altKey(static_cast<uint8_t>(code[3]));
    if (code.size() == 6 && code.starts_with("Digit")) return keys::altKey(static_cast<uint8_t>(code[5]));
    if (cp < 0x80) return keys::altKey(static_cast<uint8_t>(cp));
    return std::nullopt;
}

}  // namespace

std::optional<Key> pcKeyFor(const DomKeyEvent& event) {
    // Ctrl with Alt and a character is AltGr on many layouts: the character itself.
    const bool altGraph = event.ctrl && event.alt;
    if ((event.ctrl && !altGraph) || event.meta) return std::nullopt;

    if (const auto named = namedKeyCalled(event.key)) {
        if (altGraph || browserKeeps(*named, event.alt)) return std::nullopt;
        unsigned modifiers = 0;
        if (event.shift) modifiers |= keys::SHIFT;
        if (event.alt) modifiers |= keys::ALT;
        return keys::namedKey(*named, modifiers);
    }
    if (event.key == "Enter") return event.alt && !altGraph ? keys::altKey(keys::RETURN) : Key::character(keys::RETURN);
    if (event.key == "Backspace")
        return event.alt && !altGraph ? keys::altKey(keys::BACKSPACE) : Key::character(keys::BACKSPACE);
    if (event.key == "Escape") return Key::character(keys::ESCAPE);
    if (event.key == "Tab") return event.shift ? Key::extended(15) : Key::character(keys::TAB);  // 15: Shift+Tab

    const auto cp = singleCodePoint(event.key);
    if (!cp) return std::nullopt;
    if (event.alt && !altGraph) return altPress(event, *cp);
    if (*cp < 0x20 || *cp == 0x7f) return std::nullopt;  // control characters are no key names
    if (const auto c = unicodeToCp437(*cp)) return Key::character(*c);
    return std::nullopt;
}
