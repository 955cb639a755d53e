#pragma once
#include <cstdint>
#include <string>

#include "design/optical_design.h"
#include "platform/pc_display.h"
#include "platform/platform.h"
#include "plot/plot_state.h"

// Where a finished command hands control.
enum class MenuReturn { Text, TextAfterFlush, Graphics };

// The bar a command was started from.
enum class MenuBar { Text, Graphics };

enum class PlotVariant { Normal, Reduced };

// The menu items by number, the values of menuSelection; 0 while start-up
// probes the display, before the bar exists.
namespace menu_item {
constexpr int16_t NONE = 0;
constexpr int16_t LOAD = 1;
constexpr int16_t NEW = 2;
constexpr int16_t ENTER = 3;
constexpr int16_t TRACE = 4;
constexpr int16_t FOCUS = 5;
constexpr int16_t DISPLAY = 6;
constexpr int16_t PLOT = 7;
constexpr int16_t AIRY = 8;
constexpr int16_t CALL = 9;
constexpr int16_t SAVE = 10;
constexpr int16_t HELP = 11;
constexpr int16_t QUIT = 12;
constexpr int16_t COUNT = 12;
}  // namespace menu_item

// All program-wide state of one session. Commands receive it by reference,
// so several sessions can run side by side in one process.
struct ProgramState {
    // The back end is attached after construction, since it reads this display.
    explicit ProgramState(DisplayAdapter adapter) : display(adapter) {}

    PcDisplay display;
    Platform* platform = nullptr;

    int16_t screenMode = 0;
    int16_t menuSelection = 0;
    MenuBar activeBar = MenuBar::Text;
    // The menu loop waits for a key at activeBar.
    bool awaitingMenuKey = false;

    OpticalDesign design;

    DisplayProfile profile;
    PlotState plot;
    PlotCapture plotCapture{};

    std::string designPathPrefix;
    // Row 24 holds a file command's own message (showNotice) until the next command starts.
    bool noticeShown = false;
};
