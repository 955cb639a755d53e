#pragma once
#include <optional>
#include <string>

#include "platform/terminal/cell_frame.h"

// Turns frames into the bytes that bring a terminal from the last frame to
// the next: only the changed cells, with the shortest cursor moves and colour
// changes it knows. Colours go out as the ANSI 16 (PC order turned into ANSI
// order), blinking as SGR 5. Assumes auto-wrap is off.
class FrameWriter {
public:
    std::string update(const CellFrame& frame);
    // The next update redraws everything, e.g. after the terminal was cleared.
    void invalidate() { shown_.reset(); }
    // Something else moved the terminal's cursor and may have shown it (an
    // image was placed: mlterm shows a hidden cursor again after a sixel image).
    void forgetCursor() {
        cursorRow_ = cursorColumn_ = 0;
        cursorShown_ = -1;
    }

private:
    struct Pen {
        int fg = -1;
        int bg = -1;
        bool blink = false;
    };
    void moveTo(std::string& out, const CellFrame& frame, int row, int column);
    void setPen(std::string& out, const TerminalCell& cell);
    void put(std::string& out, const CellFrame& frame, int row, int column);

    std::optional<CellFrame> shown_;
    Pen pen_;
    bool penKnown_ = false;
    int cursorRow_ = 0;  // where the terminal's cursor is; 0 when unknown
    int cursorColumn_ = 0;
    int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 visible
};
