#pragma once
#include <cstdint>
#include <string>

#include "design/optical_design.h"
#include "platform/pc_display.h"
#include "platform/platform.h"
#include "plot/plot_state.h"
#include "trace/ray_trace.h"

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
    // Row 24 holds a file command's own message (showNotice) until the next command starts.
    bool noticeShown = false;
};

// A run-time error that the error policy does not tolerate.
struct FatalRuntimeError {
    int number;
};

// The start-up of the display: the probe of the graphics modes, the empty
// stored picture and the plot constants of the chosen mode. False when no
// graphics mode is accepted.
bool startDisplay(ProgramState& state);

// Start-up: the probe, the constants, the help screen, then the menu loop.
// Returns the exit status when the program ends through Quit; throws
// FatalRuntimeError or SessionEnded otherwise.
int runProgram(ProgramState& state);

// The error policy: errorCode takes the number; tolerated numbers return,
// any other throws FatalRuntimeError.
void trapRuntimeError(ProgramState& state, int number);

// Commands of the menu. Each works on the shared state and names where control goes next.
MenuReturn runLoadCommand(ProgramState& state);
MenuReturn runNewCommand(ProgramState& state);
MenuReturn runEnterCommand(ProgramState& state);
MenuReturn runTraceCommand(ProgramState& state);
MenuReturn runFocusCommand(ProgramState& state);
MenuReturn runDisplayCommand(ProgramState& state);
MenuReturn plotSpotDiagram(ProgramState& state, PlotVariant variant);
MenuReturn plotAiryDisk(ProgramState& state);
MenuReturn recallPlot(ProgramState& state);
MenuReturn runSaveCommand(ProgramState& state);
MenuReturn runHelpCommand(ProgramState& state);
MenuReturn runInitialRayScreen(ProgramState& state);
MenuReturn runPathPrompt(ProgramState& state);
// The failure report of the optical computation; hands back Text.
MenuReturn showTraceFailure(ProgramState& state, TraceFailureKind kind);
