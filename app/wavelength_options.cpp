/*
 * Turns option texts into settings and refuses bad values with a message. A refused unit leaves
 * the earlier one in place, while a refused wavelength clears it.
 */
#include "app/wavelength_options.h"

#include <charconv>
#include <cmath>

bool applyUnitsOption(WavelengthOptions& options, const std::string& value, std::string& error) {
    const std::optional<LengthUnit> unit = lengthUnitNamed(value);
    if (!unit) {
        error = "unknown unit '" + value + "' (inch or mm)";
        return false;
    }
    options.units = *unit;
    return true;
}

bool applyWavelengthOption(WavelengthOptions& options, const std::string& value, std::string& error) {
    options.nanometres = positiveNumber(value);
    if (!options.nanometres) error = "--wavelength needs a positive number of nanometres";
    return options.nanometres.has_value();
}

std::optional<double> positiveNumber(const std::string& text) {
    double value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end test refuses "550nm". It
    // also accepts "inf" and "nan", which the finite test refuses.
    if (problem != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}
