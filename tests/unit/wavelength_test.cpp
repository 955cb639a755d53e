// The wavelength in the design's unit, and the single-precision factors the
// Airy ring and LA'toler are computed from.
#include <gtest/gtest.h>

#include "analysis/wavelength.h"

namespace {

TEST(Wavelength, DefaultsGiveTheProgramsOwnFactorsExactly) {
    // 1.22 and 4 times 0.000022 inch, held in single precision, are the
    // constants the Airy plot and the residual table always used.
    EXPECT_EQ(singlePrecisionWaves(1.22, DEFAULT_WAVELENGTH_INCH), static_cast<double>(2.684e-05f));
    EXPECT_EQ(singlePrecisionWaves(4, DEFAULT_WAVELENGTH_INCH), static_cast<double>(8.8e-05f));
    EXPECT_EQ(wavelengthInDesignUnits(LengthUnit::Inch, std::nullopt), DEFAULT_WAVELENGTH_INCH);
}

TEST(Wavelength, InTheDesignsUnit) {
    struct Case {
        LengthUnit unit;
        std::optional<double> nanometres;
        double expected;
    } cases[] = {{LengthUnit::Millimetre, std::nullopt, 0.000022 * 25.4},
                 {LengthUnit::Millimetre, 550, 550e-6},
                 {LengthUnit::Inch, 550, 550e-6 / 25.4},
                 {LengthUnit::Inch, 558.8, 0.000022}};
    for (const Case& c : cases) EXPECT_NEAR(wavelengthInDesignUnits(c.unit, c.nanometres), c.expected, 1e-18);
    EXPECT_EQ(lengthUnitNamed("mm"), LengthUnit::Millimetre);
    EXPECT_EQ(lengthUnitNamed("inch"), LengthUnit::Inch);
    EXPECT_FALSE(lengthUnitNamed("cm"));
    EXPECT_EQ(lengthUnitName(LengthUnit::Millimetre), "mm");
}

}  // namespace
