/*
 * Shows the results of a trace of the design as a table of framed boxes in text mode.
 * runTraceCommand computes the whole ResidualTable first, then printResidualTable replays its
 * steps in order up to the last one reached, and printStep puts up the frames, labels and values
 * of each. Some labels go up a step before their values, so an interrupted trace can leave labels
 * with empty places. A value that is not finite ends the printing at once, and a failure held in
 * the table is thrown after the printing.
 */
#include "screens/residual_table_screen.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/focal_plane_positioning.h"
#include "analysis/print_using.h"
#include "analysis/residual_table.h"
#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/commands.h"

namespace {

// Pictures of 12, 11 and 7 characters. Adjacent fields rely on these widths: three WIDE values
// from column 2 begin at 2, 14 and 26, under labels at 8, 20 and 32.
constexpr std::string_view WIDE = "#####.######";
constexpr std::string_view NARROW = "####.######";
constexpr std::string_view SHORT = "###.###";

// Columns of the "+ Field angle" box to the right of the "- Field angle" box.
constexpr int PLUS_EDGE_OFFSET = 42;

void printAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.locate(row, column);
    display.print(text);
}

// A label in black on light grey; the colours are light grey on black afterwards.
void printHighlightedAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.setColours(colour::BLACK, colour::LIGHT_GREY);
    printAt(display, row, column, text);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
}

void printWhiteAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.setColours(colour::WHITE, colour::BLACK);
    printAt(display, row, column, text);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
}

// A label of a row of labels and the column it starts at.
struct PlacedLabel {
    int column;
    std::string_view text;
};

// Labels on the cursor's row, each printed from its column, the columns
// between them from the cursor on filled with blanks.
void printLabels(PcDisplay& display, std::initializer_list<PlacedLabel> labels) {
    for (const auto& [column, text] : labels) {
        // With the cursor at 25 and a label due at 32, seven blanks are written; if the previous
        // label has already passed 32, the next one follows it directly.
        if (column > display.cursorColumn())
            display.print(std::string(static_cast<size_t>(column - display.cursorColumn()), ' '));
        display.print(text);
    }
}

void printLabelsAt(PcDisplay& display, int row, std::initializer_list<PlacedLabel> labels) {
    display.locate(row, labels.begin()->column);
    printLabels(display, labels);
}

// Fields of one print statement, adjacent, starting at (row, column). Stops
// before the first value that is not finite and says whether all were printed.
bool printValuesAt(PcDisplay& display, int row, int column,
                   std::initializer_list<std::pair<double, std::string_view>> fields) {
    display.locate(row, column);
    for (const auto& [value, picture] : fields) {
        // Fields already printed stay on the screen; the false goes up through printStep and stops
        // printResidualTable.
        if (!std::isfinite(value)) return false;
        display.print(printUsing(value, picture));
    }
    return true;
}

void horizontalRun(PcDisplay& display, int count) {
    for (int i = 0; i < count; ++i) display.printChar(cp437::HORIZONTAL);
}

// ┌, a run of ─, the title, a run of ─ and ┐ starting at (row, column).
void boxTop(PcDisplay& display, int row, int column, int before, std::string_view title, int after) {
    // The width is before + title + after + 2: for the field center box 17 + 14 + 18 + 2 = 51,
    // which puts the right corner at column 51, over the side drawn by verticalsAt.
    display.locate(row, column);
    display.printChar(cp437::TOP_LEFT);
    horizontalRun(display, before);
    display.print(title);
    horizontalRun(display, after);
    display.printChar(cp437::TOP_RIGHT);
}

void boxBottom(PcDisplay& display, int row, int column, int width) {
    display.locate(row, column);
    display.printChar(cp437::BOTTOM_LEFT);
    horizontalRun(display, width);
    display.printChar(cp437::BOTTOM_RIGHT);
}

// Both end rows are included, so the rows of the corners must be left out, or a vertical would
// overwrite them.
void verticalsAt(PcDisplay& display, int firstRow, int lastRow, std::initializer_list<int> columns) {
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column : columns) {
            display.locate(row, column);
            display.printChar(cp437::VERTICAL);
        }
    }
}

// Offset 0 prints in the left box and 42 in the right one. In the left box the fields cover
// columns 2 to 12, 13 to 24 and 25 to 36, inside the sides at 1 and 38.
bool printEdgeFoci(PcDisplay& display, const FieldEdgeResiduals& edge, int offset) {
    return printValuesAt(display, 16, 2 + offset,
                         {{edge.astigmatism, NARROW}, {edge.shiftSagittal, WIDE}, {edge.shiftTangential, WIDE}});
}

// The labels of a field edge's foci, put up when its sagittal ray is traced.
void printEdgeFociLabels(PcDisplay& display, int offset) {
    printLabelsAt(display, 15,
                  {{7 + offset, fieldEdgeLabel(&FieldEdgeResiduals::astigmatism)},
                   {19 + offset, fieldEdgeLabel(&FieldEdgeResiduals::shiftSagittal)},
                   {31 + offset, fieldEdgeLabel(&FieldEdgeResiduals::shiftTangential)}});
}

bool printEdgeComa(PcDisplay& display, const FieldEdgeResiduals& edge, int offset) {
    // Unlike the foci, coma has its labels and values in one step, so the labels show even when a
    // value is not finite.
    printLabelsAt(display, 18,
                  {{7 + offset, fieldEdgeLabel(&FieldEdgeResiduals::comaSagittal)},
                   {19 + offset, fieldEdgeLabel(&FieldEdgeResiduals::comaTangential)}});
    return printValuesAt(display, 19, 2 + offset, {{edge.comaSagittal, NARROW}, {edge.comaTangential, WIDE}});
}

// What one step puts on the screen; false when a value of it is not finite.
bool printStep(PcDisplay& display, const ResidualTable& t, ResidualStep step) {
    switch (step) {
        case ResidualStep::None: return true;
        case ResidualStep::MarginalRay:
            drawCentreFrames(display);
            // drawCentreFrames leaves white as the foreground, unlike drawFieldFrames, so it is
            // set back here.
            display.setForeground(colour::LIGHT_GREY);
            return true;
        case ResidualStep::ParaxialFoci:
            printHighlightedAt(display, 2, 8, residualLabel(&ResidualTable::paraxialAstigmatism));
            printLabels(display, {{20, residualLabel(&ResidualTable::paraxialSagittal)},
                                  {32, residualLabel(&ResidualTable::paraxialTangential)}});
            return printValuesAt(
                display, 3, 2,
                {{t.paraxialAstigmatism, WIDE}, {t.paraxialSagittal, WIDE}, {t.paraxialTangential, WIDE}});
        case ResidualStep::MarginalFoci:
            printHighlightedAt(display, 5, 8, residualLabel(&ResidualTable::marginalAstigmatism));
            printLabels(display, {{20, residualLabel(&ResidualTable::marginalSagittal)},
                                  {32, residualLabel(&ResidualTable::marginalTangential)}});
            printAt(display, 2, 61, residualLabel(&ResidualTable::bestFocus));
            // The && keeps the order: best focus is not printed when one of the three marginal
            // values is not finite, though its label is already up.
            return printValuesAt(
                       display, 6, 2,
                       {{t.marginalAstigmatism, WIDE}, {t.marginalSagittal, WIDE}, {t.marginalTangential, WIDE}}) &&
                   printValuesAt(display, 3, 56, {{t.bestFocus, WIDE}});
        case ResidualStep::CentreComa:
            printHighlightedAt(display, 8, 8, residualLabel(&ResidualTable::comaSagittal));
            printHighlightedAt(display, 8, 20, residualLabel(&ResidualTable::comaTangential));
            printLabels(display, {{32, residualLabel(&ResidualTable::longitudinalSagittal)},
                                  {44, residualLabel(&ResidualTable::longitudinalTangential)}});
            if (!printValuesAt(display, 9, 2,
                               {{t.comaSagittal, WIDE},
                                {t.comaTangential, WIDE},
                                {t.longitudinalSagittal, WIDE},
                                {t.longitudinalTangential, WIDE}}))
                return false;
            // These head the values of the FocalLengths step, and they appear only after the coma
            // values have all been printed.
            printLabelsAt(display, 11,
                          {{6, residualLabel(&ResidualTable::focalLengthSagittal)},
                           {18, residualLabel(&ResidualTable::focalLengthTangential)},
                           {30, residualLabel(&ResidualTable::focalRatio)},
                           {42, residualLabel(&ResidualTable::longitudinalTolerance)}});
            return true;
        case ResidualStep::FocalLengths:
            if (!printValuesAt(display, 12, 2,
                               {{t.focalLengthSagittal, WIDE},
                                {t.focalLengthTangential, WIDE},
                                {t.focalRatio, WIDE},
                                {t.longitudinalTolerance, WIDE}}))
                return false;
            // The two edge boxes are drawn only for a table with a field angle, and must stand
            // before the edge steps print inside them.
            if (t.hasFieldAngle) drawFieldFrames(display);
            return true;
        case ResidualStep::MinusEdgeSagittal: printEdgeFociLabels(display, 0); return true;
        case ResidualStep::MinusEdgeFoci: return printEdgeFoci(display, t.minusField, 0);
        case ResidualStep::MinusEdgeComa: return printEdgeComa(display, t.minusField, 0);
        case ResidualStep::PlusEdgeSagittal: printEdgeFociLabels(display, PLUS_EDGE_OFFSET); return true;
        case ResidualStep::PlusEdgeFoci: return printEdgeFoci(display, t.plusField, PLUS_EDGE_OFFSET);
        case ResidualStep::PlusEdgeComa: return printEdgeComa(display, t.plusField, PLUS_EDGE_OFFSET);
        case ResidualStep::ImageTilt:
            printAt(display, 2, 73, residualLabel(&ResidualTable::bestTilt));
            printLabelsAt(display, 5,
                          {{61, residualLabel(&ResidualTable::tiltSagittal)},
                           {72, residualLabel(&ResidualTable::tiltTangential)}});
            // Best tilt goes on the row of best focus, whose 12 characters from column 56 end at
            // 67, so it starts at 68.
            if (!printValuesAt(display, 3, 68, {{t.bestTilt, NARROW}}) ||
                !printValuesAt(display, 6, 57, {{t.tiltSagittal, NARROW}, {t.tiltTangential, NARROW}}))
                return false;
            // Headings for the FieldDiameter and Anamorphism steps, which add the values below
            // them.
            printWhiteAt(display, 8, 63, residualLabel(&ResidualTable::fieldDiameter));
            printWhiteAt(display, 11, 65, residualLabel(&ResidualTable::anamorphism));
            return true;
        case ResidualStep::FieldDiameter: return printValuesAt(display, 9, 63, {{t.fieldDiameter, NARROW}});
        case ResidualStep::Anamorphism:
            if (!printValuesAt(display, 12, 65, {{t.anamorphism, SHORT}})) return false;
            display.print(" %");
            return true;
    }
    return true;
}

}  // namespace

void drawCentreFrames(PcDisplay& display) {
    display.setForeground(colour::WHITE);
    boxTop(display, 1, 1, 17, " Field center ", 18);
    boxTop(display, 1, 55, 6, " Focal plane ", 5);
    // The right box closes on row 7 and the left one on row 13, so the four sides run to row 6 and
    // after that only those of the left box go on.
    verticalsAt(display, 2, 6, {1, 51, 55, 80});
    verticalsAt(display, 7, 7, {1, 51});
    boxBottom(display, 7, 55, 24);
    verticalsAt(display, 8, 12, {1, 51});
    boxBottom(display, 13, 1, 49);
}

void drawFieldFrames(PcDisplay& display) {
    display.setForeground(colour::WHITE);
    boxTop(display, 14, 1, 10, " - Field angle ", 11);
    boxTop(display, 14, 43, 10, " + Field angle ", 11);
    // Each box is 38 wide: 10 + 15 + 11 + 2 across the top, 36 + 2 below. The second starts at 43,
    // which is 42 to the right of the first, as PLUS_EDGE_OFFSET has it.
    verticalsAt(display, 15, 19, {1, 38, 43, 80});
    boxBottom(display, 20, 1, 36);
    boxBottom(display, 20, 43, 36);
    display.setForeground(colour::LIGHT_GREY);
}

void printResidualTable(PcDisplay& display, const ResidualTable& table) {
    // Counts through the enumerators as integers, so ResidualStep must keep consecutive values in
    // the order in which the steps are to appear.
    for (int step = static_cast<int>(ResidualStep::MarginalRay); step <= static_cast<int>(table.reached); ++step)
        if (!printStep(display, table, static_cast<ResidualStep>(step))) return;
}

MenuReturn runTraceCommand(ProgramState& state) {
    PcDisplay& display = state.display;
    display.setMode(PcDisplay::TEXT_MODE);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
    display.clearScreen();
    const ResidualTable table = computeResidualTable(state.design, state.wavelength);
    keepBestFocus(state.design, table);
    printResidualTable(display, table);
    // Thrown only after printing, so the values found before the failure are on the screen first.
    if (table.failure) throw TraceFailure{table.failure->kind};
    return MenuReturn::TextAfterFlush;
}
