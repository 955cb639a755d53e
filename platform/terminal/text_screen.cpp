/*
 * Builds whole terminal frames from the display's text layer: a copy of the text, the cells around
 * an image, and a notice for a small terminal. Rows and columns count from 1. The copy is clipped
 * to the smaller of terminal and display, and nothing is kept between calls.
 */
#include "platform/terminal/text_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_display.h"

CellFrame textScreenFrame(const PcDisplay& display, int columns, int rows) {
    CellFrame frame(columns, rows);
    const int shownRows = std::min(rows, PcDisplay::ROWS);
    const int shownColumns = std::min(columns, PcDisplay::COLUMNS);
    for (int r = 1; r <= shownRows; ++r) {
        for (int c = 1; c <= shownColumns; ++c) {
            const PcDisplay::Cell& cell = display.cell(r, c);
            frame.at(r, c) = {cp437ToUnicode(cell.ch), cell.fg, cell.bg};
        }
    }
    frame.cursorVisible = !display.inGraphicsMode();
    // The clamp keeps the cursor on a drawn cell: on a terminal of 60 columns, column 75 becomes
    // 60.
    frame.cursorRow = std::min(display.cursorRow(), shownRows);
    frame.cursorColumn = std::min(display.cursorColumn(), shownColumns);
    return frame;
}

void putGraphicsTextRow(const PcDisplay& display, CellFrame& frame, int row) {
    // Only the columns are clipped; the caller must pass a row that the frame has.
    const int shownColumns = std::min(frame.columns, PcDisplay::COLUMNS);
    for (int c = 1; c <= shownColumns; ++c)
        frame.at(row, c) = {cp437ToUnicode(display.cell(PcDisplay::ROWS, c).ch), GRAPHICS_TEXT_COLOUR, 0};
}

CellFrame imageScreenFrame(const PcDisplay& display, int columns, int rows) {
    CellFrame frame(columns, rows);
    putGraphicsTextRow(display, frame, PcDisplay::ROWS);
    return frame;
}

namespace {

// The words of a text in lines of at most `width` characters; a word longer
// than a line is cut.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        const size_t space = text.find(' ', i);
        std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
        i = space == std::string::npos ? text.size() : space + 1;
        // The pending line goes out first to keep the order. At width 4, "abcdefghij" gives "abcd"
        // and "efgh", and "ij" starts the next line. A width of 0 would never shorten the word.
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
            line.clear();
        }
        // Leading or doubled spaces give empty words, which would otherwise add blanks.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

CellFrame tooSmallFrame(int columns, int rows) {
    CellFrame frame(columns, rows);
    const std::string paragraphs[] = {
        "The terminal is too small for QUANDOMETRIX.",
        "It needs " + std::to_string(PcDisplay::COLUMNS) + " columns and " + std::to_string(PcDisplay::ROWS) +
            " rows, this one has " + std::to_string(columns) + " and " + std::to_string(rows) + ".",
        "Please make it larger.",
    };
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs)
        for (std::string& line : wrapped(paragraph, static_cast<size_t>(std::max(columns, 1)))) lines.push_back(std::move(line));
    const int count = static_cast<int>(lines.size());
    // With 20 rows and 4 lines the notice starts at row 9. With more lines than rows it starts at
    // row 1 and the loop drops the rest.
    const int first = std::max(1, (rows - count) / 2 + 1);
    for (int i = 0; i < count && first + i <= rows; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        const int length = static_cast<int>(line.size());
        const int start = std::max(1, (columns - length) / 2 + 1);
        for (int k = 0; k < length; ++k) frame.at(first + i, start + k).ch = static_cast<unsigned char>(line[static_cast<size_t>(k)]);
    }
    return frame;
}
