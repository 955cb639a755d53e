#include "screens/commands.h"

namespace {

constexpr const char* MISSES_SURFACE_MESSAGE =
    "    *************   CANNOT TRACE - RAY MISSES SURFACE ENTIRELY   ***********";
constexpr const char* PARALLEL_LIGHT_MESSAGE =
    "    ************   PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE   *************";

}  // namespace

// The command that failed changed nothing in the design: Trace and the plots
// make their temporary changes on a copy.
MenuReturn showTraceFailure(ProgramState& state, TraceFailureKind kind) {
    PcDisplay& display = state.display;
    // From a plot the switch clears the screen; over a table in text mode it changes nothing.
    if (kind == TraceFailureKind::RayMissesSurface) display.setMode(PcDisplay::TEXT_MODE);
    state.platform->beep();
    const char* message = kind == TraceFailureKind::RayMissesSurface ? MISSES_SURFACE_MESSAGE : PARALLEL_LIGHT_MESSAGE;
    // The odd rows 1..21; the even rows and the ends of the rows keep what they held.
    for (int row = 1; row <= 21; row += 2) {
        display.locate(row, 1);
        display.print(message);
        display.lineEnd();
    }
    return MenuReturn::Text;
}
