#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One character cell of the terminal: a code point and PC colours
// (foreground 0..15, +16 blinking; background 0..7).
struct TerminalCell {
    char32_t ch = U' ';
    uint8_t fg = 7;
    uint8_t bg = 0;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// What the whole terminal should show: its cells, row by row, and the cursor.
struct CellFrame {
    CellFrame(int frameColumns, int frameRows)
        : columns(frameColumns), rows(frameRows), cells(static_cast<size_t>(frameColumns) * static_cast<size_t>(frameRows)) {}

    // Rows and columns count from 1.
    TerminalCell& at(int row, int column) { return cells[index(row, column)]; }
    const TerminalCell& at(int row, int column) const { return cells[index(row, column)]; }

    int columns;
    int rows;
    std::vector<TerminalCell> cells;
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;

private:
    size_t index(int row, int column) const {
        return static_cast<size_t>(row - 1) * static_cast<size_t>(columns) + static_cast<size_t>(column - 1);
    }
};
