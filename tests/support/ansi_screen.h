/*
 * Bytes go through apply(), which splits them into control characters, escape sequences and UTF-8
 * characters. csi() moves the cursor or changes the current colours, and put() stores each
 * character with those colours at the cursor. Cursor, colours, bell count and collected strings
 * carry over from one apply() to the next, but a sequence cut off at the end of a call is dropped,
 * so callers pass whole sequences. Rows and columns count from 1, and at() expects them to lie
 * within the grid.
 */
#pragma once
// A small terminal model for tests: applies the escape sequences the terminal
// back end writes (and those tmux's capture-pane -e prints) to a grid of
// cells, so tests can check what a terminal would show.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The defaults match the state after a reset, so an untouched cell equals a blank printed after
// SGR 0.
struct AnsiCell {
    char32_t ch = U' ';
    int fg = 39;  // SGR colour code as sent: 30..37, 90..97, 39 default
    int bg = 49;  // 40..47, 49 default
    bool blink = false;
    bool operator==(const AnsiCell&) const = default;
};

class AnsiScreen {
public:
    AnsiScreen(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

    void apply(std::string_view bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b && i + 1 < bytes.size()) {
                const char kind = bytes[i + 1];
                if (kind == '[') {
                    // The sequence ends at its first byte from 0x40 to 0x7e: for ESC[31m the scan
                    // passes 3 and 1 and stops at m, so csi() gets "31" and 'm'.
                    size_t j = i + 2;
                    while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
                    if (j >= bytes.size()) return;
                    csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                    i = j + 1;
                } else if (kind == 'P' || kind == '_' || kind == ']') {
                    // These strings end only at ESC backslash. They are stored with their
                    // introducer and terminator and leave the grid untouched.
                    const size_t end = bytes.find("\x1b\\", i + 2);
                    if (end == std::string_view::npos) return;
                    strings_.emplace_back(bytes.substr(i, end + 2 - i));
                    i = end + 2;
                } else {
                    i += 2;
                }
                continue;
            }
            if (b == '\r') {
                column_ = 1;
                ++i;
            } else if (b == '\n') {
                // A line feed also returns to column 1. Nothing scrolls: the row may pass the last
                // one, and put() then drops what is written there.
                ++row_;
                column_ = 1;
                ++i;
            } else if (b < 0x20) {
                if (b == 7) ++bells_;
                ++i;
            } else {
                // The lead byte gives the length and the top bits, and each further byte adds six:
                // e2 94 82 starts with 2, becomes 0x94 and then U+2502.
                size_t length = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
                char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1f) : length == 3 ? (b & 0x0f) : (b & 0x07);
                for (size_t k = 1; k < length && i + k < bytes.size(); ++k) cp = (cp << 6) | (bytes[i + k] & 0x3f);
                put(cp);
                i += length;
            }
        }
    }

    const AnsiCell& at(int row, int column) const { return cells_[index(row, column)]; }
    // The result is UTF-8, so a byte offset equals a column offset only while the row is plain
    // ASCII.
    std::string rowText(int row) const {
        std::string text;
        for (int c = 1; c <= columns_; ++c) appendUtf8(text, at(row, c).ch);
        return text;
    }
    std::string text() const {
        std::string all;
        for (int r = 1; r <= rows_; ++r) all += rowText(r) + "\n";
        return all;
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int bells() const { return bells_; }
    // DCS, APC and OSC strings seen, whole.
    const std::vector<std::string>& strings() const { return strings_; }

private:
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    // Cells lie row by row: with 80 columns, row 2 column 1 is index 80.
    size_t index(int row, int column) const { return static_cast<size_t>((row - 1) * columns_ + (column - 1)); }

    void put(char32_t cp) {
        if (row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_) cells_[index(row_, column_)] = {cp, fg_, bg_, blink_};
        // The cursor stays on the last column instead of wrapping, so further characters overwrite
        // that cell.
        if (column_ < columns_) ++column_;
    }

    void csi(std::string_view params, char final) {
        const bool isPrivate = !params.empty() && params[0] == '?';
        if (isPrivate) params.remove_prefix(1);
        // Starting with one zero means p[0] exists even for empty parameters. "5;12" gives 5 and
        // 12, and ";7" gives 0 and 7.
        std::vector<int> p(1, 0);
        bool given = false;
        for (char c : params) {
            if (c == ';') {
                p.push_back(0);
            } else if (c >= '0' && c <= '9') {
                p.back() = p.back() * 10 + (c - '0');
                given = true;
            }
        }
        if (isPrivate) {
            // Of the private modes only 25, cursor visibility, is modelled: h shows the cursor and
            // l hides it.
            if (p[0] == 25) cursorVisible_ = final == 'h';
            return;
        }
        switch (final) {
            case 'H':
                // A missing or zero coordinate means 1, so a bare ESC[H goes to the top left
                // corner.
                row_ = p[0] > 0 ? p[0] : 1;
                column_ = p.size() > 1 && p[1] > 0 ? p[1] : 1;
                break;
            case 'C': column_ = std::min(columns_, column_ + (p[0] > 0 ? p[0] : 1)); break;
            case 'J':
                // Erasing fills the grid with the current colours, not the defaults, and leaves
                // the cursor where it is.
                if (p[0] == 2)
                    for (AnsiCell& cell : cells_) cell = {U' ', fg_, bg_, false};
                break;
            case 'm':
                if (!given) p = {0};
                // Codes apply from left to right: "0;31" first resets and then sets red, while
                // "31;0" ends with the defaults.
                for (int code : p) {
                    if (code == 0) {
                        fg_ = 39;
                        bg_ = 49;
                        blink_ = false;
                    } else if (code == 5) {
                        blink_ = true;
                    } else if (code == 25) {
                        blink_ = false;
                    } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
                        fg_ = code;
                    } else if (code >= 40 && code <= 49) {
                        bg_ = code;
                    }
                }
                break;
            default: break;
        }
    }

    int columns_;
    int rows_;
    std::vector<AnsiCell> cells_;
    int row_ = 1;
    int column_ = 1;
    int fg_ = 39;
    int bg_ = 49;
    bool blink_ = false;
    bool cursorVisible_ = true;
    int bells_ = 0;
    std::vector<std::string> strings_;
};
