#pragma once
#include <string>

#include "design/optical_design.h"

// The relations between one entered value and the values derived from it:
// the signed radius and the curvature of a radius, the conic factor of a
// conic constant, the signed separation of a separation, the semi-aperture of
// the aperture, and every display copy its double rounded to single
// precision (and finite). i is the surface or space; the field angle and the
// aperture ignore it. Returns the relation broken, empty when all hold.
std::string valueInvariantViolation(const OpticalDesign& design, DesignValue value, int i);

// The relations a design keeps whenever no command is running: a surface
// count of 1..18 once a design exists, direction signs of +1 or -1, the
// relations of every entered value of surfaces 1..surfaceCount (the focal
// plane's separation apart, which nothing uses), of the aperture and the
// field angle, and a finite best focus and tilt. Returns the first relation
// broken, empty when all hold.
std::string designInvariantViolation(const OpticalDesign& design);
