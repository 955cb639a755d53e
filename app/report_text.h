#pragma once
#include <string>

struct DesignReport;

// The report for a person: the design listing, the residual table under its
// labels, the spot statistics and the mirror footprints, in aligned columns
// with their units named. The residuals are rounded as the Trace screen
// rounds them, to its six decimals.
std::string reportText(const DesignReport& report);
