// Found by the design-file fuzzer: a file whose direction signs were not +1
// or -1 was loaded, and the entered values derived from it no longer gave
// back its signed values.
#include <gtest/gtest.h>

#include <string>

#include "design/design_file.h"
#include "tests/support/design_invariants.h"

namespace {

std::string focalPlaneOnlyWithSigns(const std::string& first, const std::string& second) {
    return " 1 \r\n" + first + "," + second + " \r\n 5 , 1 , 0 , 0 , 0 , 1 \r\n 0 , 0 , 0 , 1 \r\n";
}

TEST(RobustnessDesignFileSigns, SignsOtherThanPlusOrMinusOneAreRefused) {
    const OpticalDesign previous;
    for (const char* sign : {" 2 ", " 0 ", " .5 ", "-1.5 ", " 1.0000000000000002 ", "-3 "}) {
        EXPECT_FALSE(parseDesignFile(focalPlaneOnlyWithSigns(sign, "-1 "), previous)) << sign;
        EXPECT_FALSE(parseDesignFile(focalPlaneOnlyWithSigns(" 1 ", sign), previous)) << sign;
    }
}

TEST(RobustnessDesignFileSigns, EveryWritingOfOneIsASign) {
    const OpticalDesign previous;
    for (const char* sign : {" 1 ", " 1.0 ", " 1E0 ", " +1 ", " 10E-1 "}) {
        const auto loaded = parseDesignFile(focalPlaneOnlyWithSigns(sign, "-1 "), previous);
        ASSERT_TRUE(loaded) << sign;
        OpticalDesign design = *loaded;
        design.designLoaded = true;  // as Load sets it
        EXPECT_EQ(designInvariantViolation(design), "") << sign;
        EXPECT_EQ(loaded->surfaces[1].radius, -5) << sign;
    }
}

}  // namespace
