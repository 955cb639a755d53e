#include "design/free_number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    double value;
    int digits;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " at " << c.digits << " digits"; }

class FreeNumberFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(FreeNumberFormat, WritesTheFreeFormat) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatFreeNumber(c.value, c.digits), c.text) << "value " << c.value << " at " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FreeNumberFormat,
    testing::Values(
        // Zero of either sign, integers, negatives, values below one.
        FormatCase{0.0, 7, " 0 "}, FormatCase{-0.0, 7, " 0 "}, FormatCase{0.0, 16, " 0 "},
        FormatCase{1, 7, " 1 "}, FormatCase{3, 7, " 3 "}, FormatCase{-1, 16, "-1 "},
        FormatCase{-48, 7, "-48 "}, FormatCase{100, 16, " 100 "}, FormatCase{4.25, 16, " 4.25 "},
        FormatCase{0.5, 7, " .5 "}, FormatCase{-0.025, 16, "-.025 "},
        // The single-precision copy of 48.1 and of 6.1 show their typed digits at 7.
        FormatCase{static_cast<double>(48.1f), 7, " 48.1 "}, FormatCase{static_cast<double>(6.1f), 7, " 6.1 "},
        // The fixed / scientific boundaries.
        FormatCase{1e8, 7, " 1E+8 "}, FormatCase{12345678, 7, " 1.234568E+7 "}, FormatCase{1234567, 7, " 1234567 "},
        FormatCase{1e-5, 7, " .00001 "}, FormatCase{static_cast<double>(1.5e-8f), 7, " 1.5E-8 "},
        FormatCase{1e16, 16, " 1E+16 "}, FormatCase{1234567890123456.0, 16, " 1234567890123456 "},
        FormatCase{9999999999999998.0, 16, " 9999999999999998 "},
        // Last digit in the 16th decimal place stays fixed, in the 17th it goes scientific.
        FormatCase{1e-16, 16, " .0000000000000001 "}, FormatCase{2e-17, 16, " 2E-17 "},
        FormatCase{1.5e-16, 16, " 1.5E-16 "}, FormatCase{0.1234567890123456, 16, " .1234567890123456 "},
        FormatCase{-3.5e-15, 16, "-.0000000000000035 "},
        FormatCase{1e-100, 16, " 1E-100 "}, FormatCase{-2.5e300, 16, "-2.5E+300 "},
        // Carries: a run of nines rounds up to the next power of ten.
        FormatCase{9.9999999, 7, " 10 "}, FormatCase{99999995, 7, " 1E+8 "}, FormatCase{0.99999999, 7, " 1 "},
        FormatCase{0.99999999999999995, 16, " 1 "},  // the literal is the double 1
        // The double nearest 1E-6 is 9.99999999999999954748e-7: its 16 nines carry.
        FormatCase{1e-6, 16, " .000001 "}, FormatCase{1e24, 16, " 1E+24 "},
        // The double just below 1 is .99999999999999988898: it rounds up at the 16th digit, no carry.
        FormatCase{0.99999999999999988898, 16, " .9999999999999999 "},
        // Half-up on the exact value, not ties to even.
        FormatCase{1234568.5, 7, " 1234569 "}, FormatCase{1234567.5, 7, " 1234568 "},
        FormatCase{1234567890123456.5, 16, " 1234567890123457 "},
        FormatCase{1234567890123454.5, 16, " 1234567890123455 "},
        // 0.15 is 0.1499999999999999944488848768742172978818416595458984375: the exact digits decide.
        FormatCase{0.15, 16, " .15 "}, FormatCase{1.0000004999999999, 7, " 1 "}));

TEST(FreeNumberFormatRounding, UsesTheExactExpansionBeyondThe17thDigit) {
    // 2^-1074 needs 751 significant digits; it starts 4.940656458412465441765...
    EXPECT_EQ(formatFreeNumber(4.9406564584124654e-324, 16), " 4.940656458412465E-324 ");
    // DBL_MAX is 1.7976931348623157081e308.
    EXPECT_EQ(formatFreeNumber(1.7976931348623157e308, 16), " 1.797693134862316E+308 ");
}

}  // namespace
