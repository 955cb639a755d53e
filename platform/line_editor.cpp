/*
 * Reads keys one at a time into a string and echoes them until Return ends the line. The text and
 * the list of echo positions grow and shrink together, one entry per character, so each removal
 * knows which cell to erase.
 */
#include "platform/line_editor.h"

#include <vector>

#include "platform/pc_display.h"
#include "platform/platform.h"

namespace {

// Where an echoed character was drawn, so it can be rubbed out even after
// the screen has scrolled.
struct EchoPosition {
    int row;
    int column;
    long scrolls;
};

void rubOut(PcDisplay& display, const EchoPosition& at) {
    // A character drawn in row 20 is in row 18 after two scrolls; below row 1 it has left the
    // screen and nothing is erased.
    const long moved = display.scrollCount() - at.scrolls;
    const int row = at.row - static_cast<int>(moved);
    if (row >= 1) display.eraseAt(row, at.column);
}

}  // namespace

std::string editLine(PcDisplay& display, Platform& platform, AfterReturn afterReturn) {
    std::string line;
    std::vector<EchoPosition> echoes;
    for (;;) {
        const Key key = platform.waitLineKey();
        if (!key.isExtended() && key.code == keys::RETURN) {
            if (afterReturn == AfterReturn::NextRow) display.lineEnd();
            return line;
        }
        const bool removeLast = (!key.isExtended() && key.code == keys::BACKSPACE) ||
                                (key.isExtended() && key.scan == keys::SCAN_LEFT);
        if (removeLast) {
            if (!line.empty()) {
                line.pop_back();
                rubOut(display, echoes.back());
                echoes.pop_back();
            }
            continue;
        }
        if (!key.isExtended() && key.code == keys::ESCAPE) {
            while (!echoes.empty()) {
                rubOut(display, echoes.back());
                echoes.pop_back();
            }
            line.clear();
            continue;
        }
        // A full line drops further characters, but Return and the removal keys still work as they
        // are handled above.
        if (line.size() >= LINE_EDITOR_MAX) continue;
        // Other extended keys enter the line as a NUL, without their scan code.
        const uint8_t ch = key.isExtended() ? 0 : key.code;
        // Wrap before recording the position, which must be taken before printing moves the
        // cursor.
        if (display.cursorColumn() > PcDisplay::COLUMNS) display.lineEnd();
        echoes.push_back({display.cursorRow(), display.cursorColumn(), display.scrollCount()});
        display.printChar(ch);
        line.push_back(static_cast<char>(ch));
    }
}
