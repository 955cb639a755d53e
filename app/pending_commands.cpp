// Temporary weak definitions so the shell links while the commands are built;
// each command's own file overrides its entry. This file goes once all exist.
#include "app/shell.h"
#include "platform/glyph_font.h"

#define PENDING(name) \
    __attribute__((weak)) MenuReturn name(ProgramState&) { return MenuReturn::Text; }
PENDING(runLoadCommand)
PENDING(runNewCommand)
PENDING(runEnterCommand)
PENDING(runTraceCommand)
PENDING(runFocusCommand)
PENDING(runDisplayCommand)
PENDING(plotAiryDisk)
PENDING(recallPlot)
PENDING(runSaveCommand)
PENDING(runInitialRayScreen)
PENDING(runPathPrompt)
__attribute__((weak)) MenuReturn plotSpotDiagram(ProgramState&, PlotVariant) { return MenuReturn::Graphics; }
__attribute__((weak)) MenuReturn showTraceFailure(ProgramState&, TraceFailureKind) { return MenuReturn::Text; }
__attribute__((weak)) uint8_t glyphRow(uint8_t, int, int) { return 0; }
