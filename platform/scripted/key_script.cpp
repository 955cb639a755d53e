/*
 * Turns a key script into a list of events in one pass from left to right. Plain characters become
 * keys directly, and the text between '<' and '>' goes to parseToken, which gives a key, a
 * snapshot, a wait or, for a comment, nothing. Cursor serves the error messages by turning an
 * offset into a line and column. The first error throws, so a caller never gets part of a list.
 */
#include "platform/scripted/key_script.h"

#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <string>

namespace {

// A snapshot is written as NAME.json and NAME.png: with either extension the
// name stays well inside the 255 bytes that a file system allows a name.
constexpr size_t MAX_SHOT_NAME_LENGTH = 200;

// The table is built on the first call and then kept. std::less<> lets find take a string_view
// without making a string, and the names are case-sensitive.
const std::map<std::string, Key, std::less<>>& namedKeys() {
    static const std::map<std::string, Key, std::less<>> table = [] {
        std::map<std::string, Key, std::less<>> t = {
            {"Enter", Key::character(keys::RETURN)},
            {"Esc", Key::character(keys::ESCAPE)},
            {"Backspace", Key::character(keys::BACKSPACE)},
            {"Tab", Key::character(keys::TAB)},
            {"lt", Key::character('<')},
            {"Left", Key::extended(keys::SCAN_LEFT)},
            {"Right", Key::extended(keys::SCAN_RIGHT)},
            {"Up", Key::extended(keys::SCAN_UP)},
            {"Down", Key::extended(keys::SCAN_DOWN)},
            {"Home", Key::extended(keys::SCAN_HOME)},
            {"End", Key::extended(keys::SCAN_END)},
            {"PgUp", Key::extended(keys::SCAN_PAGE_UP)},
            {"PgDn", Key::extended(keys::SCAN_PAGE_DOWN)},
            {"Ins", Key::extended(keys::SCAN_INSERT)},
            {"Del", Key::extended(keys::SCAN_DELETE)},
            {"F11", Key::extended(keys::SCAN_F11)},
            {"F12", Key::extended(keys::SCAN_F12)},
        };
        for (int f = 1; f <= 10; ++f) {
            // Not "F" + std::to_string(f): gcc 12 takes that for an overlapping copy (-Wrestrict).
            const std::string number = std::to_string(f);
            // Relies on the scan codes of F1 to F10 being consecutive: F3 is SCAN_F1 + 2. F11 and
            // F12 have entries of their own above.
            t.emplace("F" + number, Key::extended(static_cast<uint8_t>(keys::SCAN_F1 + f - 1)));
        }
        return t;
    }();
    return table;
}

struct Cursor {
    std::string_view text;
    size_t pos = 0;

    std::string where(size_t at) const {
        int line = 1;
        int column = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }
};

std::optional<ScriptEvent> parseToken(const Cursor& cursor, size_t start, std::string_view token) {
    // Always throws; the return type only lets callers write it as a return statement.
    auto fail = [&](const std::string& what) -> std::optional<ScriptEvent> {
        throw KeyScriptError("key script, " + cursor.where(start) + ": " + what + " <" + std::string(token) + ">");
    };
    if (auto it = namedKeys().find(token); it != namedKeys().end())
        return ScriptEvent{ScriptEvent::Kind::Key, it->second, {}, 0};
    // The length test comes first so that token[4] exists, and the cast is needed because isalpha
    // is undefined for negative values.
    if (token.size() == 5 && token.substr(0, 4) == "Alt-" && std::isalpha(static_cast<unsigned char>(token[4])))
        return ScriptEvent{ScriptEvent::Kind::Key, Key::extended(keys::altLetterScan(token[4])), {}, 0};
    if (token.starts_with("#")) return std::nullopt;  // a comment
    if (token.starts_with("shot ")) {
        std::string name(token.substr(5));
        // The name becomes part of a file name: without slashes or a leading dot it can name
        // neither another directory nor "..".
        const bool valid = !name.empty() && name.find_first_not_of(
                                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
                                                std::string::npos && name.front() != '.';
        if (!valid) return fail("snapshot names use letters, digits, '_', '-' and '.':");
        if (name.size() > MAX_SHOT_NAME_LENGTH)
            return fail("snapshot names have at most " + std::to_string(MAX_SHOT_NAME_LENGTH) + " characters:");
        return ScriptEvent{ScriptEvent::Kind::Shot, {}, std::move(name), 0};
    }
    if (token.starts_with("wait ")) {
        const std::string_view digits = token.substr(5);
        long n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // from_chars stops quietly at the first character that is no digit, so comparing end
        // rejects "12x". It also reads a minus sign, hence the test for n < 0; an empty count sets
        // ec.
        if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0) return fail("bad count in");
        return ScriptEvent{ScriptEvent::Kind::Wait, {}, {}, n};
    }
    return fail("unknown token");
}

}  // namespace

std::vector<ScriptEvent> parseKeyScript(std::string_view text) {
    Cursor cursor{text};
    std::vector<ScriptEvent> events;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Line breaks type nothing, so a script can be split into lines freely; Return is written
        // <Enter>.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // A '>' outside a token is an ordinary character and needs no escape.
        if (c != '<') {
            events.push_back({ScriptEvent::Kind::Key, Key::character(static_cast<uint8_t>(c)), {}, 0});
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        const size_t lineEnd = text.find('\n', i + 1);
        // A token, comments included, must close on its own line. Otherwise a forgotten '>' would
        // swallow the following lines up to the next one.
        if (close == std::string_view::npos || (lineEnd != std::string_view::npos && lineEnd < close))
            throw KeyScriptError("key script, " + cursor.where(i) + ": '<' without a closing '>' (type <lt> for '<')");
        if (auto event = parseToken(cursor, i, text.substr(i + 1, close - i - 1))) events.push_back(std::move(*event));
        i = close + 1;
    }
    return events;
}
