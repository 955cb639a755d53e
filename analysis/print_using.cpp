#include "analysis/print_using.h"

#include <cmath>
#include <cstdio>

namespace {

// Enough decimals for the exact expansion of every double that can round to
// a non-zero value in a field of up to 20 decimals.
constexpr int EXACT_DECIMALS = 100;

}  // namespace

std::string printUsing(double value, std::string_view picture) {
    const size_t point = picture.find('.');
    const size_t decimals = point == std::string_view::npos ? 0 : picture.size() - point - 1;

    // The exact decimal expansion of the magnitude, then rounded by hand so a tie goes away from zero.
    // printf rather than std::to_chars: the browser build's standard library lacks to_chars for
    // doubles, and the C libraries of both builds print every decimal of a double exactly.
    char expansion[512];
    const int written = std::snprintf(expansion, sizeof expansion, "%.*f", EXACT_DECIMALS, std::fabs(value));
    const std::string_view exact(expansion, static_cast<size_t>(written));
    const size_t exactPoint = exact.find('.');
    std::string digits(exact.substr(0, exactPoint));
    digits += exact.substr(exactPoint + 1, decimals);
    if (exact[exactPoint + 1 + decimals] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }

    std::string integerPart = digits.substr(0, digits.size() - decimals);
    const size_t firstSignificant = integerPart.find_first_not_of('0');
    integerPart.erase(0, firstSignificant == std::string::npos ? integerPart.size() - 1 : firstSignificant);
    const bool roundsToZero = digits.find_first_not_of('0') == std::string::npos;

    std::string text;
    if (std::signbit(value) && !roundsToZero) text += '-';
    text += integerPart;
    if (point != std::string_view::npos) {
        text += '.';
        text += digits.substr(digits.size() - decimals);
    }
    if (text.size() > picture.size()) return "%" + text;
    return std::string(picture.size() - text.size(), ' ') + text;
}
