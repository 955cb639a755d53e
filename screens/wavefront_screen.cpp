/*
 * Computes the wavefront errors of the design in memory and shows them as a text table, one block
 * of rows for each field point. The command runs the analysis before it touches the display, then
 * prints either one message or the table and waits for a key. Figures become text of matching
 * width, so columns line up by concatenation.
 */
#include <cmath>
#include <string>
#include <string_view>

#include "analysis/print_using.h"
#include "analysis/wavefront.h"
#include "analysis/zernike_ranking.h"
#include "design/free_number_format.h"
#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/line_input.h"

namespace {

constexpr int HEADING_ROW = 4;
constexpr int FIRST_FIELD_ROW = 5;
// Each field point takes a row for its figures and largest term, and one for each further term.
constexpr int TERMS_SHOWN = 3;
// The four figures start at column 11 and take 10 + 10 + 8 + 8 = 36 columns, so the terms begin at
// 11 + 36 = 47.
constexpr int TERM_COLUMN = 47;
// Five field points of three rows each fill rows 5 to 19, which leaves row 20 blank above this
// line.
constexpr int MARECHAL_ROW = 21;
constexpr std::string_view WAVES = "####.####";
constexpr std::string_view FRACTION = "##.####";
constexpr std::string_view TERM = "##.####";
// Half a unit in the fourth decimal, the last one TERM prints: 0.00004 would show as 0.0000.
constexpr double SMALLEST_TERM_SHOWN = 0.00005;

std::string_view fieldLabel(FieldPoint field) {
    switch (field) {
        case FieldPoint::Centre: return "Center";
        case FieldPoint::MinusX: return "- Field X";
        case FieldPoint::PlusX: return "+ Field X";
        case FieldPoint::Y: return "- Field Y";
        case FieldPoint::MirroredY: return "+ Field Y";
    }
    return "Center";
}

// A figure in its print field; one that is not finite as a dash at the field's right.
std::string figure(double value, std::string_view picture) {
    if (std::isfinite(value)) return " " + printUsing(value, picture);
    // One blank per picture character plus the dash is as wide as the leading blank plus the
    // picture, 10 columns for WAVES.
    return std::string(picture.size(), ' ') + "-";
}

void printAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.locate(row, column);
    display.print(text);
}

void printFieldPoint(PcDisplay& display, int row, const FieldWavefront& field) {
    printAt(display, row, 1, fieldLabel(field.field));
    if (field.failure) {
        printAt(display, row, 13,
                field.failure == TraceFailureKind::RayMissesSurface ? "a ray misses a surface" : "parallel light exits");
        return;
    }
    printAt(display, row, 11,
            figure(field.rmsWaves, WAVES) + figure(field.pvWaves, WAVES) + figure(field.strehl, FRACTION) +
                figure(field.obstructedFraction, FRACTION));
    // A term that prints as zero is noise of the fit, not an aberration.
    for (const ZernikeCoefficient& term : largestAberrationTerms(field.zernike, TERMS_SHOWN)) {
        // Stopping here rather than skipping relies on the terms coming largest first.
        if (std::fabs(term.coefficientWaves) < SMALLEST_TERM_SHOWN) break;
        // The first term shares the row of the figures; row is a copy, so the caller's count is
        // unaffected.
        printAt(display, row++, TERM_COLUMN, figure(term.coefficientWaves, TERM) + " " + utf8NameToCp437(term.name));
    }
}

}  // namespace

MenuReturn runWavefrontCommand(ProgramState& state) {
    PcDisplay& d = state.display;
    WavefrontSampling sampling;
    sampling.wavelength = state.wavelength;
    const std::optional<WavefrontAnalysis> analysis = analyseWavefront(state.design, sampling);

    d.setMode(PcDisplay::TEXT_MODE);
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.clearScreen();
    d.setColours(colour::BLACK, colour::LIGHT_GREY);
    d.print(state.design.designName.empty() ? " Wavefront " : " Wavefront: " + state.design.designName + " ");
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    printAt(d, 2, 1,
            "In waves of" + formatFreeNumber(state.wavelength, 7) + std::string(lengthUnitName(state.units)) +
                ", piston and tilt removed");
    if (!analysis) {
        printAt(d, FIRST_FIELD_ROW, 1, "No wavefront: the design has no mirror, or no ray reaches the first one");
    } else {
        d.setColours(colour::WHITE, colour::BLACK);
        printAt(d, HEADING_ROW, 1, "Field            RMS       P-V  Strehl  Obstr.  Largest Zernike terms (waves)");
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
        int row = FIRST_FIELD_ROW;
        for (const FieldWavefront& field : analysis->fields) {
            printFieldPoint(d, row, field);
            // Advances by the full block even when fewer terms or only a failure were printed.
            row += TERMS_SHOWN;
        }
        printAt(d, MARECHAL_ROW, 1,
                "Strehl at the image's peak; Marechal's diffraction limit: 0.8 (RMS 1/14 wave)");
    }
    clearTextBarRow(state);
    d.print("    Press any key for the menu");
    state.platform->waitKey();
    return MenuReturn::Text;
}
