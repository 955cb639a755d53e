/*
 * Converts between unit names and units, and gives the wavelength in the design's own unit.
 */
#include "analysis/wavelength.h"

std::optional<LengthUnit> lengthUnitNamed(std::string_view name) {
    if (name == "inch") return LengthUnit::Inch;
    if (name == "mm") return LengthUnit::Millimetre;
    return std::nullopt;
}

std::string_view lengthUnitName(LengthUnit unit) { return unit == LengthUnit::Millimetre ? "mm" : "inch"; }

double wavelengthInDesignUnits(LengthUnit unit, std::optional<double> nanometres) {
    // A nanometre is 1e-6 mm, so 550 nm become 0.00055 mm.
    const double inMm = nanometres ? *nanometres * 1e-6 : DEFAULT_WAVELENGTH_INCH * MM_PER_INCH;
    if (unit == LengthUnit::Millimetre) return inMm;
    // The default skips the trip through millimetres, whose rounding could change its last bit.
    return nanometres ? inMm / MM_PER_INCH : DEFAULT_WAVELENGTH_INCH;
}

double singlePrecisionWaves(double k, double wavelength) {
    return static_cast<double>(static_cast<float>(k * wavelength));
}
