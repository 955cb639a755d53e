/*
 * Draws the empty frame a plot is placed in, in the session's graphics mode, with the abort hint
 * below it. It clears the screen, so it must run before anything of the plot is drawn.
 */
#include "screens/plot_frame.h"

#include <string>

#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/line_input.h"

namespace {

// With the two corners this makes the full 80 columns.
constexpr int INNER_WIDTH = 78;
constexpr int FIRST_SIDE_ROW = 2;
constexpr int LAST_SIDE_ROW = 22;
constexpr int BOTTOM_ROW = 23;

void drawHorizontalEdge(PcDisplay& display, int row, uint8_t left, uint8_t right) {
    display.locate(row, 1);
    display.print(static_cast<char>(left) + std::string(INNER_WIDTH, static_cast<char>(cp437::HORIZONTAL)) +
                  static_cast<char>(right));
}

}  // namespace

void drawPlotFrame(ProgramState& state) {
    PcDisplay& display = state.display;
    display.setMode(state.screenMode);
    display.clearScreen();
    drawHorizontalEdge(display, 1, cp437::TOP_LEFT, cp437::TOP_RIGHT);
    for (int row = FIRST_SIDE_ROW; row <= LAST_SIDE_ROW; ++row) {
        display.locate(row, 1);
        display.printChar(cp437::VERTICAL);
    }
    for (int row = FIRST_SIDE_ROW; row <= LAST_SIDE_ROW; ++row) {
        display.locate(row, PcDisplay::COLUMNS);
        display.printChar(cp437::VERTICAL);
    }
    drawHorizontalEdge(display, BOTTOM_ROW, cp437::BOTTOM_LEFT, cp437::BOTTOM_RIGHT);
    // Leaves the cursor at column 1 of row 25, where the hint is printed.
    clearGraphicsBarRow(state);
    display.print("    press ESC to abort");
}
