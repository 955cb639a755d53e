#pragma once
// --units=inch|mm and --wavelength=NM, as the launcher and the report take them.
#include <optional>
#include <string>

#include "analysis/wavelength.h"

struct WavelengthOptions {
    LengthUnit units = LengthUnit::Inch;
    std::optional<double> nanometres;  // none: the program's 0.000022 inch
};

// The option rows' actions: false, with the message in `error`, for a value they refuse.
bool applyUnitsOption(WavelengthOptions& options, const std::string& value, std::string& error);
bool applyWavelengthOption(WavelengthOptions& options, const std::string& value, std::string& error);

// The wavelength in the design's unit.
inline double designWavelength(const WavelengthOptions& options) {
    return wavelengthInDesignUnits(options.units, options.nanometres);
}

// A positive, finite number that is the whole of the text.
std::optional<double> positiveNumber(const std::string& text);
