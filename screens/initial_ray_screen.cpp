/*
 * Asks two questions in turn, the field angle in degrees and the entrance pupil diameter, and
 * stores each answer in the session's design before going on. The value the design now holds is
 * printed above each prompt. When both are answered, control goes back to the text menu.
 */
#include <string>

#include "design/design_changes.h"
#include "design/free_number_format.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/design_value_entry.h"

MenuReturn runInitialRayScreen(ProgramState& state) {
    PcDisplay& d = state.display;
    OpticalDesign& design = state.design;
    d.setMode(PcDisplay::TEXT_MODE);
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.clearScreen();

    d.print("                                INITIAL RAY");
    d.lineEnd();
    d.lineEnd();
    d.print("      Enter the semi-angle of the field of interest. (in degrees)");
    d.lineEnd();
    d.print("               (Zero) will trace the field center only.");
    d.lineEnd();
    d.lineEnd();
    d.print(std::string(19, ' '));
    d.print(formatFreeNumber(design.fieldAngleDegDisplay, 7));
    d.lineEnd();
    d.print("      Field angle ");
    // The design holds the angle in two fields, the one printed above and the one passed here; the
    // setter takes the answer.
    setFieldAngle(design, readDesignValue(state, design.fieldAngleDeg));

    d.lineEnd();
    d.lineEnd();
    d.print("      What is the diameter of the entrance pupil ?");
    d.lineEnd();
    d.print("                  (Telescope aperture)");
    d.lineEnd();
    d.lineEnd();
    d.print(std::string(16, ' '));
    d.print(formatFreeNumber(design.apertureDisplay, 7));
    d.lineEnd();
    d.print("      Aperture ");
    setAperture(design, readDesignValue(state, design.aperture));
    return MenuReturn::Text;
}
