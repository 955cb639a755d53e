/*
 * Prints the current design as a table on the text screen and leaves the design unchanged.
 * Surfaces 1 to count - 1 come first, then the focal plane without a separation, then the aperture
 * and field angle. The numbers come from the display copies of the values, and the bar row is
 * cleared last.
 */
#include "design/free_number_format.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/line_input.h"

namespace {

// The last text row above the menu bar on row 23.
constexpr int LAST_LISTING_ROW = 22;

std::string listed(float value) { return formatFreeNumber(value, 7); }

}  // namespace

MenuReturn runDisplayCommand(ProgramState& state) {
    PcDisplay& d = state.display;
    const OpticalDesign& design = state.design;
    const int count = design.surfaceCount;
    d.setMode(PcDisplay::TEXT_MODE);
    d.clearScreen();

    d.setColours(colour::BLACK, colour::LIGHT_GREY);
    d.print(" " + design.designName + " ");
    d.lineEnd();
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.lineEnd();
    d.setForeground(colour::WHITE);
    d.print("Surface #      Radius        CC            Tilt          Separation");
    d.lineEnd();
    d.setForeground(colour::LIGHT_GREY);

    // Surface i goes on row 3 + i, under the name, an empty line and the headings. A design of one
    // surface skips this loop.
    for (int i = 1; i <= count - 1; ++i) {
        const Surface& s = design.surface(i);
        d.locate(3 + i, 8);
        d.print(formatFreeNumber(i, 7));
        d.nextPrintZone();
        d.print(listed(s.radiusDisplay));
        d.nextPrintZone();
        d.print(listed(s.conicConstantDisplay));
        d.nextPrintZone();
        d.print(listed(s.tiltDegDisplay));
        d.nextPrintZone();
        d.print(listed(s.separationDisplay));
        d.lineEnd();
    }
    const Surface& focal = design.surface(count);
    // The cursor already stands on row 3 + count, below the last line ended, and seven spaces
    // bring the number to column 8 like those above.
    d.print("       ");
    d.print(formatFreeNumber(count, 7));
    d.nextPrintZone();
    d.print(listed(focal.radiusDisplay));
    d.nextPrintZone();
    d.print(listed(focal.conicConstantDisplay));
    d.nextPrintZone();
    d.print(listed(focal.tiltDegDisplay));
    d.lineEnd();

    // The empty line is dropped where the aperture line would fall on the menu row.
    if (5 + count <= LAST_LISTING_ROW) d.lineEnd();
    d.print("Aperture");
    d.print(listed(design.apertureDisplay));
    d.print("inches     Field semi-angle");
    d.print(listed(design.fieldAngleDegDisplay));
    d.print("degrees");
    d.lineEnd();

    clearTextBarRow(state);
    return MenuReturn::Text;
}
