#include "design/free_number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Places after the first digit in the quick expansion, and enough places for
// the exact decimal expansion of any double (at most 767 significant digits).
constexpr int QUICK_PLACES = 40;
constexpr int EXACT_PLACES = 770;

struct DecimalDigits {
    std::string digits;  // significant digits, no trailing zeros
    int lastPower = 0;   // the power of ten of the last digit
};

struct Expansion {
    std::string digits;  // all significant digits printed
    int exponent = 0;    // the power of ten of the first
};

// The magnitude with the given places after its first digit, correctly rounded.
Expansion expand(double magnitude, int places) {
    char text[EXACT_PLACES + 16];
    std::snprintf(text, sizeof text, "%.*e", places, magnitude);
    // text is "d.ddd...e+XX"
    Expansion e;
    const char* c = text;
    for (; *c != 'e' && *c != '\0'; ++c) {
        if (*c != '.') e.digits.push_back(*c);
    }
    e.exponent = (*c == 'e') ? std::atoi(c + 1) : 0;
    return e;
}

// Whether the dropped digits are 5 or more in their first place. The quick
// expansion keeps this unless its dropped digits read exactly 5000...: the
// true digits may then lie just below the half, and the exact ones decide.
bool roundsUp(const Expansion& quick, double magnitude, int digits) {
    const std::string_view dropped = std::string_view(quick.digits).substr(static_cast<size_t>(digits));
    const bool exactHalf = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string_view::npos;
    if (!exactHalf) return dropped[0] >= '5';
    return expand(magnitude, EXACT_PLACES).digits[static_cast<size_t>(digits)] >= '5';
}

// Rounds a finite, non-zero magnitude to the given number of significant
// digits, a first dropped digit of 5 or more rounding up with carry; the
// rounding works on the true value, never on an already rounded one.
DecimalDigits roundSignificant(double magnitude, int digits) {
    const Expansion quick = expand(magnitude, QUICK_PLACES);
    int exponent = quick.exponent;
    std::string kept = quick.digits.substr(0, static_cast<size_t>(digits));
    if (roundsUp(quick, magnitude, digits)) {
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
