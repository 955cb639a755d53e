#pragma once
#include <string>

#include "design/optical_design.h"

// The relations a design keeps whenever no command is running: the direction
// signs are +1 or -1, every signed value is the entered one times the sign,
// the conic factor and the curvature follow from their sources, the pupil
// radius is half the aperture and every display copy is its double rounded to
// single precision. Returns the first relation broken, empty when all hold.
std::string designInvariantViolation(const OpticalDesign& design);

// True when the two surfaces hold the same values bit for bit.
bool sameSurface(const Surface& a, const Surface& b);
// True when the two designs hold the same values bit for bit, name and flags included.
bool sameDesign(const OpticalDesign& a, const OpticalDesign& b);
