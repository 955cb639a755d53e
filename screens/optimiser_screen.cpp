/*
 * Runs a full-screen table on which the user marks the surface values that may vary, picks a merit
 * and starts the optimiser. Key presses change the cursor, the marks or the merit in
 * OptimiserScreen, and the cells or line concerned are then redrawn from that state. Return
 * gathers the marks into an OptimiserProblem, checks it, runs it on the session's design and
 * offers the result. The design is replaced only when the user answers Y; a refused or failed run
 * leaves the screen open with its marks.
 */
#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/optimiser.h"
#include "design/free_number_format.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/line_input.h"

namespace {

// The four values of a row, in the order of their columns; the listing's print zones.
constexpr std::array<DesignValue, 4> COLUMN_VALUES = {DesignValue::Radius, DesignValue::ConicConstant, DesignValue::Tilt,
                                                      DesignValue::Separation};
// Each cell takes 14 columns with its mark: the first has its mark at 14 and its value at 15 to
// 27, and the next mark stands at 28.
constexpr std::array<int, 4> VALUE_COLUMNS = {15, 29, 43, 57};
// A value's cell: the mark in the column before it, then the value.
constexpr int CELL_WIDTH = 13;
// Surface i stands on row 3 + i, so surface 18 on row 21 is the last one above the merit line.
constexpr int FIRST_SURFACE_ROW = 4;
constexpr int MERIT_ROW = 22;
constexpr int PROGRESS_ROW = 24;
constexpr uint8_t MARK = '*';

// The merits the screen offers: the RMS wavefront over the field points (the
// optimiser's own merit without targets), the RMS spot radius over them, or
// targets of zero for labels of the residual table.
struct MeritChoice {
    const char* words;
    // Each name must be one operandNamed knows, since problem() dereferences the result without a
    // test.
    std::vector<const char*> targets;
    bool spotRadius = false;
};

// Built once on the first call. OptimiserScreen::merit is an index into this list, and the M key
// wraps by its size, so an added entry joins the cycle by itself.
const std::vector<MeritChoice>& meritChoices() {
    static const std::vector<MeritChoice> choices = {
        {"RMS wavefront over the field", {}},
        {"RMS spot radius over the field", {}, true},
        {"Coma'T = 0 at the field centre", {"Coma'T"}},
        {"Coma'T = 0 and ast' = 0 at the field centre", {"Coma'T", "ast'"}},
        {"LA'S = 0 and -field.Coma'T = 0 (an aplanat)", {"LA'S", "-field.Coma'T"}},
    };
    return choices;
}

// State and drawing of one visit to the screen. It is an aggregate filled by position in
// runOptimiserCommand, so state, count and marked must stay the first three members in this order.
struct OptimiserScreen {
    ProgramState& state;
    int count;
    std::vector<std::array<bool, 4>> marked;  // entry i - 1 for surface i
    int row = 1;                              // the surface of the cursor
    int column = 0;                           // its index in COLUMN_VALUES
    size_t merit = 0;

    // The focal surface has no separation after it.
    bool hasValue(int surface, int c) const { return c < 3 || surface < count; }

    double entered(int surface, int c) const {
        const Surface& s = state.design.surface(surface);
        switch (COLUMN_VALUES[static_cast<size_t>(c)]) {
            case DesignValue::Radius: return s.radiusDisplay;
            case DesignValue::ConicConstant: return s.conicConstantDisplay;
            case DesignValue::Tilt: return s.tiltDegDisplay;
            default: return s.separationDisplay;
        }
    }

    // Draws the mark and value from the current state, highlighted when the cell is at row and
    // column, so callers must change the members before calling.
    void drawCell(int surface, int c) {
        PcDisplay& d = state.display;
        const int column0 = VALUE_COLUMNS[static_cast<size_t>(c)];
        d.locate(FIRST_SURFACE_ROW - 1 + surface, column0 - 1);
        const bool isMarked = marked[static_cast<size_t>(surface - 1)][static_cast<size_t>(c)];
        d.setColours(colour::WHITE, colour::BLACK);
        d.printChar(isMarked ? MARK : ' ');
        std::string text = hasValue(surface, c) ? formatFreeNumber(entered(surface, c), 7) : "";
        // Pads or cuts to 13 characters, so a shorter value wipes a longer one and the cursor bar
        // has the same width in every cell.
        text.resize(CELL_WIDTH, ' ');
        if (surface == row && c == column)
            d.setColours(colour::BLACK, colour::LIGHT_GREY);
        else
            d.setColours(colour::LIGHT_GREY, colour::BLACK);
        d.print(text);
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
    }

    void drawMerit() {
        clearRow(state, MERIT_ROW);
        state.display.print("Merit (M): ");
        state.display.print(meritChoices()[merit].words);
    }

    void drawKeys() {
        clearTextBarRow(state);
        state.display.print("Arrows move  Space marks  M merit  Return runs  Esc leaves");
    }

    void draw() {
        PcDisplay& d = state.display;
        d.setMode(PcDisplay::TEXT_MODE);
        d.clearScreen();
        d.locate(1, 7);
        d.setColours(colour::BLACK, colour::LIGHT_GREY);
        d.print("            OPTIMISE   mark the values that may vary              ");
        d.setColours(colour::WHITE, colour::BLACK);
        d.locate(3, 1);
        d.print("Surface #      Radius        CC            Tilt          Separation");
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
        for (int i = 1; i <= count; ++i) {
            d.locate(FIRST_SURFACE_ROW - 1 + i, 8);
            d.print(formatFreeNumber(i, 7));
            for (int c = 0; c < 4; ++c) drawCell(i, c);
        }
        drawMerit();
        drawKeys();
        clearRow(state, PROGRESS_ROW);
    }

    void moveTo(int newRow, int newColumn) {
        // Going down in the Separation column onto the focal surface lands on Tilt, index 2, as
        // there is no separation there.
        if (!hasValue(newRow, newColumn)) newColumn = 2;
        // The old cell loses its highlight only if it is redrawn after row and column have
        // changed, hence the saved position.
        const int oldRow = row;
        const int oldColumn = column;
        row = newRow;
        column = newColumn;
        drawCell(oldRow, oldColumn);
        drawCell(row, column);
    }

    OptimiserProblem problem() const {
        OptimiserProblem p;
        // No hasValue test is needed: the cursor cannot reach the focal surface's empty cell, so
        // that cell is never marked.
        for (int i = 1; i <= count; ++i)
            for (int c = 0; c < 4; ++c)
                if (marked[static_cast<size_t>(i - 1)][static_cast<size_t>(c)])
                    p.variables.push_back({.variable = {COLUMN_VALUES[static_cast<size_t>(c)], i}});
        if (meritChoices()[merit].spotRadius) p.operands = spotMerit(state.design);
        for (const char* name : meritChoices()[merit].targets) p.operands.push_back(*operandNamed(name));
        // A design that starts clear of its incoming beam stays clear of it.
        const std::optional<double> clearance = optimiserClearance(state.design);
        if (clearance && *clearance > 0) p.minimumClearance = 0;
        return p;
    }

    void showProgress(const char* text) {
        clearRow(state, PROGRESS_ROW);
        state.display.print(text);
    }

    // Runs the problem with its live line; Escape stops it with the best design so far.
    std::optional<OptimiserResult> run(const OptimiserProblem& p) {
        // The flag and the callback live in this stack frame and are passed by address and
        // reference, so the optimiser must not use them after it returns.
        std::atomic<bool> stop{false};
        OptimiserRun how;
        how.parallel = false;
        how.stop = &stop;
        how.progress = [&](const OptimiserProgress& progress) {
            char line[80];
            std::snprintf(line, sizeof line, "Iteration %4d   merit %.9f   Esc stops", progress.iteration, progress.merit);
            showProgress(line);
            // Takes all waiting keys, so an Escape behind other keys is found, and keys taken here
            // cannot answer the later Y/N question.
            while (const std::optional<Key> key = state.platform->pollKey())
                if (!key->isExtended() && key->code == keys::ESCAPE) stop = true;
        };
        showProgress("Running   Esc stops");
        return optimiseDesign(state.design, p, how);
    }

    // Asks whether to keep the result; Y puts it in memory.
    void offer(const OptimiserResult& result) {
        char line[80];
        std::snprintf(line, sizeof line, "Merit %.9f before, %.9f after %zu iteration%s%s", result.meritBefore,
                      result.meritAfter, result.iterationMerits.size(), result.iterationMerits.size() == 1 ? "" : "s",
                      result.stopped ? " (stopped)" : "");
        showProgress(line);
        clearTextBarRow(state);
        state.display.print("Keep the optimised design (Y/N)?");
        const Key key = state.platform->waitKey();
        if (!key.isExtended() && (key.code == 'Y' || key.code == 'y')) state.design = result.design;
        // The design may have just been replaced, so the values are read and drawn again; any key
        // other than Y has left it as it was.
        for (int i = 1; i <= count; ++i)
            for (int c = 0; c < 4; ++c) drawCell(i, c);
    }

    // Returns true when the screen is done.
    bool runMarked() {
        // The one problem built here is both checked and run. Each refusal beeps, gives its reason
        // on the progress row and returns false, so the user can change the marks and try again.
        const OptimiserProblem p = problem();
        if (p.variables.empty()) {
            state.platform->beep();
            showProgress("Mark a value to vary with Space");
            return false;
        }
        if (const std::string why = problemViolation(state.design, p); !why.empty()) {
            state.platform->beep();
            showProgress(("Cannot run: " + why).c_str());
            return false;
        }
        const std::optional<OptimiserResult> result = run(p);
        if (!result) {
            state.platform->beep();
            showProgress("The design does not trace");
            return false;
        }
        offer(*result);
        // Done whether the answer was Y or N.
        return true;
    }
};

}  // namespace

MenuReturn runOptimiserCommand(ProgramState& state) {
    OptimiserScreen screen{state, state.design.surfaceCount,
                           std::vector<std::array<bool, 4>>(static_cast<size_t>(state.design.surfaceCount))};
    screen.draw();
    for (;;) {
        const Key key = state.platform->waitKey();
        if (key.isExtended()) {
            if (key.scan == keys::SCAN_UP && screen.row > 1) screen.moveTo(screen.row - 1, screen.column);
            if (key.scan == keys::SCAN_DOWN && screen.row < screen.count) screen.moveTo(screen.row + 1, screen.column);
            if (key.scan == keys::SCAN_LEFT && screen.column > 0) screen.moveTo(screen.row, screen.column - 1);
            if (key.scan == keys::SCAN_RIGHT && screen.column < 3 && screen.hasValue(screen.row, screen.column + 1))
                screen.moveTo(screen.row, screen.column + 1);
            continue;
        }
        if (key.code == keys::ESCAPE) return MenuReturn::Text;
        if (key.code == ' ') {
            bool& mark = screen.marked[static_cast<size_t>(screen.row - 1)][static_cast<size_t>(screen.column)];
            mark = !mark;
            screen.drawCell(screen.row, screen.column);
        } else if (key.code == 'M' || key.code == 'm') {
            // From the last choice, index 4, this goes back to 0.
            screen.merit = (screen.merit + 1) % meritChoices().size();
            screen.drawMerit();
        } else if (key.code == keys::RETURN && screen.runMarked()) {
            return MenuReturn::Text;
        }
    }
}
