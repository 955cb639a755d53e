/*
 * Asks for a line until its leading number fits a display copy, or until an empty line ends the
 * asking with no value.
 */
#include "design/design_value_entry.h"

#include <cmath>
#include <string>

#include "app/line_input.h"
#include "app/shell.h"

// 1e39 is finite as a double but infinite as a float, so it does not fit.
bool fitsDisplayCopy(double value) { return std::isfinite(static_cast<float>(value)); }

std::optional<double> readDesignValue(ProgramState& state) {
    for (;;) {
        const std::string answer = readEntryLine(state);
        if (answer.empty()) return std::nullopt;
        const double value = leadingNumber(answer);
        if (fitsDisplayCopy(value)) return value;
        state.display.print("invalid entry !");
        state.display.lineEnd();
        state.platform->beep();
    }
}
