/*
 * Turns a captured display into text for assertions and failure messages, the dump as UTF-8 with
 * numbered rows.
 */
#include "tests/support/scripted_session.h"

#include <cstdio>

#include "platform/cp437.h"

std::string screenDump(const PcDisplay& display) {
    std::string out = "\n";
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d|", row);
        out += label;
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column)
            appendUtf8(out, cp437ToUnicode(display.cell(row, column).ch));
        out += "|\n";
    }
    return out;
}

// Both columns count from 1 and are included: 5 to 8 gives four characters.
std::string textAt(const PcDisplay& display, int row, int first, int last) {
    return display.rowText(row).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}
