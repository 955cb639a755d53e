#pragma once
// The spherical mirror that the image tests plot, typed on a pseudo-terminal.
#include <string>

#include "tests/e2e/pty_terminal.h"

// New design: one spherical mirror of radius 96 at 48.002, field 0.25, aperture 6.
inline const std::string NEW_DESIGN_KEYS = "N2\r96\r1\r\r\r\r3\r48.002\r.25\r6\r";

// Enters the design and plots it, each step read until the program is quiet.
inline void plotNewDesign(PtyTerminal& terminal) {
    terminal.type(NEW_DESIGN_KEYS);
    terminal.readUntilQuiet();
    terminal.type("P");
    terminal.readUntilQuiet();
}
