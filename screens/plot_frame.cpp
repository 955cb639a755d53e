#include "screens/plot_frame.h"

#include <string>

#include "screens/line_input.h"
#include "screens/commands.h"

namespace {

constexpr char TOP_LEFT = static_cast<char>(218);
constexpr char TOP_RIGHT = static_cast<char>(191);
constexpr char BOTTOM_LEFT = static_cast<char>(192);
constexpr char BOTTOM_RIGHT = static_cast<char>(217);
constexpr uint8_t VERTICAL = 179;
constexpr char HORIZONTAL = static_cast<char>(196);
constexpr int INNER_WIDTH = 78;
constexpr int FIRST_SIDE_ROW = 2;
constexpr int LAST_SIDE_ROW = 22;
constexpr int BOTTOM_ROW = 23;

void drawHorizontalEdge(PcDisplay& display, int row, char left, char right) {
    display.locate(row, 1);
    display.print(left + std::string(INNER_WIDTH, HORIZONTAL) + right);
}

}  // namespace

void drawPlotFrame(ProgramState& state) {
    PcDisplay& display = state.display;
    display.setMode(state.screenMode);
    display.clearScreen();
    drawHorizontalEdge(display, 1, TOP_LEFT, TOP_RIGHT);
    for (int row = FIRST_SIDE_ROW; row <= LAST_SIDE_ROW; ++row) {
        display.locate(row, 1);
        display.printChar(VERTICAL);
    }
    for (int row = FIRST_SIDE_ROW; row <= LAST_SIDE_ROW; ++row) {
        display.locate(row, PcDisplay::COLUMNS);
        display.printChar(VERTICAL);
    }
    drawHorizontalEdge(display, BOTTOM_ROW, BOTTOM_LEFT, BOTTOM_RIGHT);
    clearGraphicsBarRow(state);
    display.print("    press ESC to abort");
}
