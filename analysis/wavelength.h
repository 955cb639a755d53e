#pragma once
// The wavelength of the diffraction figures (the Airy disk, LA'toler and the
// wavefront), in the unit the design's lengths are in.
#include <optional>
#include <string_view>

// The program's wavelength, 0.000022 inch (about 0.56 micrometre).
constexpr double DEFAULT_WAVELENGTH_INCH = 0.000022;
constexpr double MM_PER_INCH = 25.4;

enum class LengthUnit { Inch, Millimetre };

// "inch" or "mm", as the command lines and the report name them.
std::optional<LengthUnit> lengthUnitNamed(std::string_view name);
std::string_view lengthUnitName(LengthUnit unit);

// The wavelength in the design's unit: the given nanometres, or without them
// the program's 0.000022 inch (exactly that double for a design in inches).
double wavelengthInDesignUnits(LengthUnit unit, std::optional<double> nanometres);

// k wavelengths held in single precision, as the program holds its Airy
// factor (1.22 λ) and its longitudinal tolerance (4 λ): for the default
// wavelength in inches they are 2.684e-05f and 8.8e-05f exactly.
double singlePrecisionWaves(double k, double wavelength);
