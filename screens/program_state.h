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

// The menu item of the Plot command.
constexpr int16_t PLOT_MENU_ITEM = 7;

// All program-wide state of one session. Commands receive it by reference,
// so several sessions can run side by side in one process.
struct ProgramState {
    // The back end is attached after construction, since it reads this display.
    explicit ProgramState(DisplayAdapter adapter) : display(adapter) {}

    PcDisplay display;
    Platform* platform = nullptr;

    int16_t screenMode = 0;
    float errorCode = 0;
    int16_t menuSelection = 0;
    MenuBar activeBar = MenuBar::Text;

    OpticalDesign design;

    DisplayProfile profile;
    PlotState plot;
    PlotCapture plotCapture{};

    std::string designPathPrefix;
};
