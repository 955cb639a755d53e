#pragma once
#include <string>

// The free number format of the screens and the design files: a sign
// position, 7 or 16 significant digits, no zero before the point, a blank after.
std::string formatFreeNumber(double value, int digits);
