#pragma once
// The Zernike terms of a wavefront that matter most, for the report's text
// and the wavefront screen.
#include <cstddef>
#include <vector>

#include "analysis/wavefront.h"

// The terms from Z4 on (piston and tilt are not aberrations), the largest
// coefficient first, at most `count`; equal ones keep Noll's order.
std::vector<ZernikeCoefficient> largestAberrationTerms(const std::vector<ZernikeCoefficient>& terms, size_t count);
