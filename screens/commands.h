#pragma once
#include "screens/program_state.h"
#include "trace/ray_trace.h"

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
// The folded telescope drawn to scale in the plot frame; not captured.
MenuReturn runLayoutCommand(ProgramState& state);
// The optimiser screen: the values to vary are marked in a table of the
// surfaces, a merit chosen, and the optimised design kept or not.
MenuReturn runOptimiserCommand(ProgramState& state);
MenuReturn runHelpCommand(ProgramState& state);
MenuReturn runInitialRayScreen(ProgramState& state);
MenuReturn runPathPrompt(ProgramState& state);
// The failure report of the optical computation; hands back Text.
MenuReturn showTraceFailure(ProgramState& state, TraceFailureKind kind);
