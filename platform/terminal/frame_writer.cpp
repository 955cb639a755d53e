/*
 * Compares a new frame with the last one sent and emits escape sequences and characters for the
 * cells that differ. For each such cell, put moves the cursor, then sets the colours, then writes
 * the character; moveTo comes first because it may fill a gap with the pen still in force. The
 * remembered frame, pen and cursor stand for the terminal's real state, so the output of each
 * update has to reach it whole and in order.
 */
#include "platform/terminal/frame_writer.h"

#include "platform/cp437.h"

namespace {

// The ANSI colour number of each PC colour 0..7: the PC counts blue, green,
// red as bits 0, 1, 2, ANSI counts red, green, blue.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// ESC [ n C takes 4 bytes for a gap of 2 to 9, so rewriting up to 4 one-byte characters is never
// longer.
constexpr int LONGEST_REWRITTEN_GAP = 4;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void FrameWriter::setPen(std::string& out, const TerminalCell& cell) {
    const Pen next{cell.fg & 15, cell.bg & 7, (cell.fg & 16) != 0};
    if (penKnown_ && next.fg == pen_.fg && next.bg == pen_.bg && next.blink == pen_.blink) return;
    std::string codes;
    auto add = [&codes](int code) {
        if (!codes.empty()) codes += ';';
        appendNumber(codes, code);
    };
    // Colours 8 to 15 use the bright range: 12 goes out as 90 + ANSI_OF_PC[4] = 91, while 4 goes
    // out as 31.
    if (!penKnown_ || next.fg != pen_.fg) add(next.fg < 8 ? 30 + ANSI_OF_PC[next.fg] : 90 + ANSI_OF_PC[next.fg - 8]);
    if (!penKnown_ || next.bg != pen_.bg) add(40 + ANSI_OF_PC[next.bg]);
    if (!penKnown_ || next.blink != pen_.blink) add(next.blink ? 5 : 25);
    out += "\x1b[";
    out += codes;
    out += 'm';
    pen_ = next;
    penKnown_ = true;
}

void FrameWriter::moveTo(std::string& out, const CellFrame& frame, int row, int column) {
    if (cursorRow_ == row && cursorColumn_ == column) return;
    if (cursorRow_ == row && cursorColumn_ > 0 && cursorColumn_ < column) {
        const int gap = column - cursorColumn_;
        bool rewrite = gap <= LONGEST_REWRITTEN_GAP && penKnown_;
        for (int c = cursorColumn_; rewrite && c < column; ++c) {
            const TerminalCell& cell = frame.at(row, c);
            // Only ASCII cells in the current pen qualify, as they cost one byte each and no
            // colour change. The terminal already shows these cells, so writing them again alters
            // nothing.
            rewrite = cell.ch < 0x80 && (cell.fg & 15) == pen_.fg && (cell.bg & 7) == pen_.bg && ((cell.fg & 16) != 0) == pen_.blink;
        }
        if (rewrite) {
            for (int c = cursorColumn_; c < column; ++c) out += static_cast<char>(frame.at(row, c).ch);
        } else {
            out += "\x1b[";
            if (gap > 1) appendNumber(out, gap);
            out += 'C';
        }
    } else {
        // Another row or an unknown position needs an absolute move; column 1 is the default and
        // is left out.
        out += "\x1b[";
        appendNumber(out, row);
        if (column > 1) {
            out += ';';
            appendNumber(out, column);
        }
        out += 'H';
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void FrameWriter::put(std::string& out, const CellFrame& frame, int row, int column) {
    moveTo(out, frame, row, column);
    const TerminalCell& cell = frame.at(row, column);
    setPen(out, cell);
    appendUtf8(out, cell.ch);
    // With auto-wrap off the cursor stays on the last column; terminals differ
    // on where exactly, so it counts as unknown there.
    cursorColumn_ = column < frame.columns ? column + 1 : 0;
    if (cursorColumn_ == 0) cursorRow_ = 0;
}

std::string FrameWriter::update(const CellFrame& frame) {
    std::string out;
    const bool full = !shown_ || shown_->columns != frame.columns || shown_->rows != frame.rows;
    if (full) {
        penKnown_ = false;
        cursorRow_ = cursorColumn_ = 0;
    }
    for (int r = 1; r <= frame.rows; ++r)
        for (int c = 1; c <= frame.columns; ++c)
            if (full || shown_->at(r, c) != frame.at(r, c)) put(out, frame, r, c);
    // The cursor is placed after the cells, since writing them moves it.
    if (frame.cursorVisible) {
        moveTo(out, frame, frame.cursorRow, frame.cursorColumn);
        if (cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    shown_ = frame;
    return out;
}
