/*
 * Serialises the display's state as one JSON object, built by appending to a single string: the
 * mode and cursor first, then three arrays of row strings. appendRows walks the grid from row and
 * column 1 and lets a small callback add each cell's text, so characters and both colours share
 * one loop.
 */
#include "platform/display_json.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/pc_display.h"

namespace {

void appendJsonString(std::string& out, const std::string& utf8) {
    out.push_back('"');
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

template <typename CellText>
void appendRows(std::string& out, const char* key, CellText cellText) {
    out += "\"";
    out += key;
    out += "\": [";
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        std::string text;
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column) cellText(text, row, column);
        if (row > 1) out += ",\n  ";
        appendJsonString(out, text);
    }
    out += "]";
}

}  // namespace

std::string snapshotJson(const PcDisplay& d) {
    // Masking fg with 31 always lands on one of these 32 digits; fg 17 gives 'h'.
    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuv";
    std::string out = "{\"mode\": ";
    out += d.inGraphicsMode() ? std::to_string(d.mode()) : "\"text\"";
    // A cursor standing past the last column is reported on that column.
    out += ", \"cursor\": [" + std::to_string(d.cursorRow()) + ", " +
           std::to_string(std::min(d.cursorColumn(), PcDisplay::COLUMNS)) + "],\n ";
    appendRows(out, "rows", [&](std::string& t, int r, int c) { appendUtf8(t, cp437ToUnicode(d.cell(r, c).ch)); });
    out += ",\n ";
    appendRows(out, "fg", [&](std::string& t, int r, int c) { t.push_back(DIGITS[d.cell(r, c).fg & 31]); });
    out += ",\n ";
    appendRows(out, "bg", [&](std::string& t, int r, int c) { t.push_back(DIGITS[d.cell(r, c).bg & 7]); });
    out += "}\n";
    return out;
}
