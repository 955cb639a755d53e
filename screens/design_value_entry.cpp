#include "screens/design_value_entry.h"

#include <string>

#include "screens/commands.h"
#include "screens/line_input.h"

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
