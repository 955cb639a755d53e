#include "platform/terminal/text_screen.h"

#include <algorithm>
#include <string>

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
    frame.cursorRow = std::min(display.cursorRow(), shownRows);
    frame.cursorColumn = std::min(display.cursorColumn(), shownColumns);
    return frame;
}

void putGraphicsTextRow(const PcDisplay& display, CellFrame& frame, int row) {
    const int shownColumns = std::min(frame.columns, PcDisplay::COLUMNS);
    for (int c = 1; c <= shownColumns; ++c)
        frame.at(row, c) = {cp437ToUnicode(display.cell(PcDisplay::ROWS, c).ch), GRAPHICS_TEXT_COLOUR, 0};
}

CellFrame imageScreenFrame(const PcDisplay& display, int columns, int rows) {
    CellFrame frame(columns, rows);
    putGraphicsTextRow(display, frame, PcDisplay::ROWS);
    return frame;
}

CellFrame tooSmallFrame(int columns, int rows) {
    CellFrame frame(columns, rows);
    const std::string lines[] = {
        "The terminal is too small for QUANDOMETRIX.",
        "It needs " + std::to_string(PcDisplay::COLUMNS) + " columns and " + std::to_string(PcDisplay::ROWS) +
            " rows, this one has " + std::to_string(columns) + " and " + std::to_string(rows) + ".",
        "Please make it larger.",
    };
    const int first = std::max(1, (rows - 3) / 2 + 1);
    for (int i = 0; i < 3 && first + i <= rows; ++i) {
        const std::string& line = lines[i];
        const int length = std::min(static_cast<int>(line.size()), columns);
        const int start = std::max(1, (columns - length) / 2 + 1);
        for (int k = 0; k < length; ++k) frame.at(first + i, start + k).ch = static_cast<unsigned char>(line[static_cast<size_t>(k)]);
    }
    return frame;
}
