/*
 * Loops with a message and a beep until a typed number passes fitsDisplayCopy or the line is
 * empty; the caller's prompt is not printed again.
 */
#include "screens/design_value_entry.h"

#include <string>

#include "screens/commands.h"
#include "screens/line_input.h"

double readDesignValue(ProgramState& state, double current) {
    for (;;) {
        const std::string answer = readEntryLine(state);
        if (answer.empty()) return current;
        const double value = leadingNumber(answer);
        if (fitsDisplayCopy(value)) return value;
        state.display.print("invalid entry !");
        state.display.lineEnd();
        state.platform->beep();
    }
}
