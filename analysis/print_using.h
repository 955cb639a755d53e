#pragma once
#include <string>
#include <string_view>

// A number in a fixed print field such as "#####.######": right-aligned,
// rounded to the field's decimals with ties away from zero, a 0 before the
// point below 1, no minus sign on a value that rounds to zero. A value too
// wide for the field is printed in full with "%" in front. The value must be finite.
std::string printUsing(double value, std::string_view picture);
