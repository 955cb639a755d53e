#include "analysis/print_using.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PrintCase {
    double value;
    const char* picture;
    const char* text;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.value << " in " << c.picture; }

class PrintUsingTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintUsingTest, FormatsTheValue) {
    const PrintCase& c = GetParam();
    EXPECT_EQ(printUsing(c.value, c.picture), c.text) << "value " << c.value << " in " << c.picture;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PrintUsingTest,
    ::testing::Values(
        // Right-aligned, fixed decimals, a 0 before the point below 1.
        PrintCase{0.0, "#####.######", "    0.000000"}, PrintCase{60.0, "#####.######", "   60.000000"},
        PrintCase{0.5, "####.######", "   0.500000"}, PrintCase{-0.25, "###.###", " -0.250"},
        PrintCase{150.0416666666, "#####.######", "  150.041667"},
        // Exact ties go away from zero (2^-7 = 0.0078125, 0.0625, 0.3125 are exact doubles).
        PrintCase{0.0078125, "#####.######", "    0.007813"}, PrintCase{-0.0078125, "#####.######", "   -0.007813"},
        PrintCase{0.0625, "###.###", "  0.063"}, PrintCase{0.3125, "###.###", "  0.313"},
        PrintCase{-0.3125, "###.###", " -0.313"},
        // Just below a tie rounds down.
        PrintCase{std::nextafter(0.0625, 0.0), "###.###", "  0.062"},
        // A value that rounds to zero has no minus sign, -0 included.
        PrintCase{-0.0000004, "#####.######", "    0.000000"}, PrintCase{-0.0004, "###.###", "  0.000"},
        PrintCase{-0.0, "####.######", "   0.000000"}, PrintCase{-1e-300, "###.###", "  0.000"},
        PrintCase{-0.0006, "###.###", " -0.001"},
        // Carries run through the integer digits.
        PrintCase{9.9999996, "####.######", "  10.000000"}, PrintCase{0.9996, "###.###", "  1.000"},
        // The widest values that fit: a minus sign takes one place before the point.
        PrintCase{99999.999999, "#####.######", "99999.999999"}, PrintCase{-9999.999999, "#####.######", "-9999.999999"},
        PrintCase{-999.25, "####.######", "-999.250000"},
        // Too wide: "%" and the value with all its integer digits.
        PrintCase{100000.0, "#####.######", "%100000.000000"}, PrintCase{-10000.0, "#####.######", "%-10000.000000"},
        PrintCase{999.9996, "###.###", "%1000.000"}, PrintCase{12345678900.0, "####.######", "%12345678900.000000"},
        PrintCase{-123.5, "###.###", "%-123.500"}));

}  // namespace
