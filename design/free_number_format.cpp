#include "design/free_number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Enough places after the first digit for the exact decimal expansion of any
// double (at most 767 significant digits), so that rounding works on the
// true value and never on an already rounded one.
constexpr int EXACT_PLACES = 770;

struct DecimalDigits {
    std::string digits;  // significant digits, no trailing zeros
    int lastPower = 0;   // the power of ten of the last digit
};

// Rounds a finite, non-zero magnitude to the given number of significant
// digits, a first dropped digit of 5 or more rounding up with carry.
DecimalDigits roundSignificant(double magnitude, int digits) {
    char expansion[EXACT_PLACES + 16];
    std::snprintf(expansion, sizeof expansion, "%.*e", EXACT_PLACES, magnitude);
    // expansion is "d.ddd...e+XX"
    std::string all;
    all.reserve(EXACT_PLACES + 1);
    const char* c = expansion;
    for (; *c != 'e' && *c != '\0'; ++c) {
        if (*c != '.') all.push_back(*c);
    }
    int exponent = (*c == 'e') ? std::atoi(c + 1) : 0;

    std::string kept = all.substr(0, static_cast<size_t>(digits));
    if (all[static_cast<size_t>(digits)] >= '5') {
        int k = digits - 1;
        while (k >= 0 && kept[static_cast<size_t>(k)] == '9') {
            kept[static_cast<size_t>(k)] = '0';
            --k;
        }
        if (k >= 0) {
            ++kept[static_cast<size_t>(k)];
        } else {
            // A run of nines became the next power of ten.
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
    const int n = static_cast<int>(kept.size());
    return {kept, exponent - (n - 1)};
}

}  // namespace

std::string formatFreeNumber(double value, int digits) {
    if (value == 0) return " 0 ";
    const DecimalDigits d = roundSignificant(std::fabs(value), digits);
    const int n = static_cast<int>(d.digits.size());
    const int p = d.lastPower;

    std::string text = (value < 0) ? "-" : " ";
    if (p >= 0 && n + p <= digits) {
        text += d.digits;
        text.append(static_cast<size_t>(p), '0');
    } else if (p < 0 && -p <= digits) {
        if (n > -p) {
            text += d.digits.substr(0, static_cast<size_t>(n + p));
            text += '.';
            text += d.digits.substr(static_cast<size_t>(n + p));
        } else {
            text += '.';
            text.append(static_cast<size_t>(-p - n), '0');
            text += d.digits;
        }
    } else {
        text += d.digits[0];
        if (n > 1) {
            text += '.';
            text += d.digits.substr(1);
        }
        const int e = n - 1 + p;
        text += 'E';
        text += (e < 0) ? '-' : '+';
        text += std::to_string(std::abs(e));
    }
    text += ' ';
    return text;
}
