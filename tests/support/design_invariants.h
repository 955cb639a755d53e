#pragma once
#include <string>

#include "design/design_invariants.h"
#include "design/optical_design.h"

// True when the two surfaces hold the same values bit for bit.
bool sameSurface(const Surface& a, const Surface& b);
// True when the two designs hold the same values bit for bit, name and flags included.
bool sameDesign(const OpticalDesign& a, const OpticalDesign& b);
