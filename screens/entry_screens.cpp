/*
 * Asks for the values of a design one by one and stores them through the setters of
 * design_changes.h. Entering goes through radii with conic constants, then tilts, then distances,
 * and ends in the initial ray screen. A new design first asks for its surface count, resets the
 * design and then takes the same path. Each prompt shows the current value above it, and an empty
 * answer keeps that value.
 */
#include <cmath>
#include <string>

#include "design/design_changes.h"
#include "design/free_number_format.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/design_value_entry.h"
#include "screens/line_input.h"

namespace {

constexpr const char* COUNT_PROMPT = "   How many surfaces (count the focal plane)";
constexpr const char* RADIUS_TITLE = "              ENTER RADII   Concave (+)   Convex (-)              ";
constexpr const char* TILT_TITLE = "         ENTER TILT for each element.  Clockwise-positive         ";
constexpr const char* DISTANCE_TITLE = "                 ENTER DISTANCES between elements                 ";
constexpr int RADIUS_INDENT = 30;
constexpr int TILT_INDENT = 28;
constexpr int DISTANCE_INDENT = 29;
constexpr int CONIC_VALUE_COLUMN = 65;
constexpr int CONIC_PROMPT_COLUMN = 51;
// Surfaces on one page of the radius screen: three rows each below the title.
constexpr int RADIUS_ROWS_PER_PAGE = 7;

Surface& surfaceAt(ProgramState& state, int i) { return state.design.surface(i); }

void showEntryTitle(ProgramState& state, const char* title) {
    PcDisplay& d = state.display;
    d.clearScreen();
    d.locate(1, 7);
    d.setColours(colour::BLACK, colour::LIGHT_GREY);
    d.print(title);
    d.lineEnd();
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
}

// An empty line, then the current value after its indent, ended.
void showCurrentValue(ProgramState& state, int indent, const std::string& value) {
    state.display.lineEnd();
    state.display.print(std::string(static_cast<size_t>(indent), ' '));
    state.display.print(value);
    state.display.lineEnd();
}

void promptWithNumber(ProgramState& state, const char* head, int number, const char* tail) {
    state.display.print(head);
    state.display.print(formatFreeNumber(number, 7));
    state.display.print(tail);
}

// Surfaces sit on the fixed rows 3k and 3k + 1 of their page; a design of
// more than seven surfaces continues on a fresh page for every seven.
void runRadiusScreen(ProgramState& state) {
    const int count = state.design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        // Numbers the surfaces 1 to 7 within a page: surface 7 gives 7, and surface 8 gives 1 and
        // so starts a new page.
        const int onPage = (i - 1) % RADIUS_ROWS_PER_PAGE + 1;
        if (onPage == 1) showEntryTitle(state, RADIUS_TITLE);
        Surface& s = surfaceAt(state, i);
        // The number shown is the display copy, but an empty answer below passes on s.radius
        // itself, so keeping a value loses no precision.
        showCurrentValue(state, RADIUS_INDENT, formatFreeNumber(s.radiusDisplay, 7));
        if (i == count) {
            state.display.print("       Focal  Plane  Radius ");
        } else {
            promptWithNumber(state, "      Surface #", i, "   Radius ");
        }
        // The row's radius and conic constant are derived together once both are answered.
        const double radius = readDesignValue(state, s.radius);

        // Goes back up to the row of the radius shown, so the conic constant stands beside it and
        // its prompt beside the radius prompt. The first surface of a page uses rows 3 and 4, the
        // seventh rows 21 and 22.
        state.display.locate(3 * onPage, CONIC_VALUE_COLUMN);
        state.display.print(formatFreeNumber(s.conicConstantDisplay, 7));
        state.display.lineEnd();
        state.display.locate(3 * onPage + 1, CONIC_PROMPT_COLUMN);
        state.display.print("Conic Const. ");
        setSurfaceShape(state.design, i, radius, readDesignValue(state, s.conicConstant));
    }
}

void runTiltScreen(ProgramState& state) {
    const int count = state.design.surfaceCount;
    showEntryTitle(state, TILT_TITLE);
    for (int i = 1; i <= count; ++i) {
        Surface& s = surfaceAt(state, i);
        // Unlike the radius screen, this shows the full value and not its display copy. The lines
        // simply follow one another, with no fixed rows or pages.
        showCurrentValue(state, TILT_INDENT, formatFreeNumber(s.tiltDeg, 16));
        if (i == count) {
            state.display.print("       Focal  Plane  Tilt ");
        } else {
            promptWithNumber(state, "      Surface #", i, "   Tilt ");
        }
        setTilt(state.design, i, readDesignValue(state, s.tiltDeg));
    }
}

// Space i is the separation stored with surface i, so there is one fewer than there are surfaces.
// With four surfaces the prompts are Space 1, Space 2 and Back Focal Distance.
void runDistanceScreen(ProgramState& state) {
    const int spaces = state.design.surfaceCount - 1;
    showEntryTitle(state, DISTANCE_TITLE);
    for (int i = 1; i <= spaces; ++i) {
        Surface& s = surfaceAt(state, i);
        showCurrentValue(state, DISTANCE_INDENT, formatFreeNumber(s.separation, 16));
        if (i == spaces) {
            state.display.print("      Back  Focal  Distance ");
        } else {
            promptWithNumber(state, "      Space #", i, "   Distance ");
        }
        setSeparation(state.design, i, readDesignValue(state, s.separation));
    }
}

}  // namespace

// Works on the design as it stands, so surfaceCount must be set before; each answer is stored at
// once, and there is no step that takes earlier ones back.
MenuReturn runEnterCommand(ProgramState& state) {
    state.display.setMode(PcDisplay::TEXT_MODE);
    runRadiusScreen(state);
    runTiltScreen(state);
    // A design that is only a focal plane has no distances.
    if (state.design.surfaceCount > 1) runDistanceScreen(state);
    return runInitialRayScreen(state);
}

MenuReturn runNewCommand(ProgramState& state) {
    state.display.setMode(PcDisplay::TEXT_MODE);
    clearTextBarRow(state);
    // A count out of range brings the same prompt again without a message.
    for (;;) {
        state.display.print(COUNT_PROMPT);
        const std::string answer = readEntryLine(state);
        // Leaving here keeps the present design, because the reset comes only after an accepted
        // count.
        if (answer.empty()) return MenuReturn::Text;
        // Halves go to the even neighbour under the default rounding mode.
        const double count = std::nearbyint(leadingNumber(answer));
        // The range is tested on the double, before the cast, so a huge number never reaches the
        // conversion to int. With the halves rule, 0.5 becomes 0 and is refused, while 1.5 becomes
        // 2.
        if (count >= 1 && count <= MAX_SURFACES) {
            resetForNewDesign(state.design, static_cast<int>(count));
            return runEnterCommand(state);
        }
    }
}
