#pragma once
#include <vector>

#include "design/optical_design.h"

// Entered values of one surface, as typed on the entry screens.
struct SurfaceValues {
    double radius = 0;
    double conicConstant = 0;
    double tiltDeg = 0;
    double separation = 0;
};

// Builds a design from entered values (mirrors, then the focal plane) and
// derives everything as New and the entry screens do. The focal plane's
// separation is not entered.
void buildDesign(OpticalDesign& design, const std::vector<SurfaceValues>& surfaces, double aperture,
                 double fieldAngleDeg);
