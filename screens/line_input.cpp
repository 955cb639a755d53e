/*
 * Turns typed lines into answers and keeps the single rows used for bars and messages. An edited
 * line is cut down by firstField; a text answer is returned as that field, while readEntryLine
 * also checks its characters and asks again on a bad one. Checking and converting are separate: a
 * field such as 1-2 passes the check, and leadingNumber then reads only the 1 from it.
 */
#include "screens/line_input.h"

#include <cstdlib>
#include <string>

#include "platform/line_editor.h"
#include "screens/commands.h"

namespace {

constexpr int NOTICE_ROW = 24;  // the row under the text bar

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Only "-", "." and the digits pass.
bool isRefused(unsigned char c) { return c > '9' || c < '-' || c == '/'; }

}  // namespace

std::string firstField(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    if (start < line.size() && line[start] == '"') {
        const size_t end = line.find('"', start + 1);
        // In "a,b",c the quotes stand at 0 and 4, so three characters, a,b, are returned; without
        // a closing quote the rest of the line is taken.
        return std::string(line.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
    }
    const size_t comma = line.find(',', start);
    // Blanks before the comma stay in the field, so readEntryLine refuses 12 ,5 because of the
    // blank after 12.
    return std::string(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
}

std::string readTextAnswer(ProgramState& state, AfterReturn afterReturn) {
    return firstField(editLine(state.display, *state.platform, afterReturn));
}

std::string readEntryLine(ProgramState& state) {
    for (;;) {
        state.display.print("? ");
        std::string field = readTextAnswer(state);
        bool refused = false;
        for (char c : field) {
            if (isRefused(static_cast<unsigned char>(c))) {
                refused = true;
                break;
            }
        }
        if (!refused) return field;
        state.display.print("invalid entry !");
        state.display.lineEnd();
        state.platform->beep();
    }
}

double leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    bool point = false;
    bool digit = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    // Text such as - or . has no digit and counts as 0; -.5 gives -0.5, and 1.2.3 stops at the
    // second point and gives 1.2.
    if (!digit) return 0.0;
    // strtod gives the correctly rounded double of the digits read, and
    // infinity for a run of digits beyond the double range.
    const std::string digits(text.substr(start, i - start));
    const double value = std::strtod(digits.c_str(), nullptr);
    return negative ? -value : value;
}

void clearRow(ProgramState& state, int row) {
    state.display.locate(row, 1);
    state.display.print(std::string(PcDisplay::COLUMNS, ' '));
    state.display.locate(row, 1);
}

void clearTextBarRow(ProgramState& state) { clearRow(state, TEXT_BAR_ROW); }

void clearGraphicsBarRow(ProgramState& state) { clearRow(state, GRAPHICS_BAR_ROW); }

void showNotice(ProgramState& state, const char* message) {
    clearRow(state, NOTICE_ROW);
    state.display.print(message);
    state.noticeShown = true;
}

void clearNotice(ProgramState& state) {
    // The optimiser screen writes to the same row without setting this flag, so its text is not
    // blanked here.
    if (!state.noticeShown) return;
    clearRow(state, NOTICE_ROW);
    state.noticeShown = false;
}
