// Any double through the free number format (7 and 16 digits) and the three
// print fields of the residual table, each checked against a slow reference
// of the same rules built on the exact decimal expansion of the value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/print_using.h"
#include "design/free_number_format.h"

namespace {

// The exact decimal expansion of a finite magnitude: every digit before the
// point, and enough after it for the smallest subnormal (1074 places).
struct ExactDecimal {
    std::string integerDigits;
    std::string fractionDigits;
};

ExactDecimal exactDecimal(double magnitude) {
    static char text[1600];
    std::snprintf(text, sizeof text, "%.1100f", magnitude);
    const std::string_view all(text);
    const size_t point = all.find('.');
    return {std::string(all.substr(0, point)), std::string(all.substr(point + 1))};
}

// Adds one to the last digit of a decimal digit string; true when the carry
// runs out of the front (all nines).
bool incrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

std::string referenceFreeNumber(double value, int digits) {
    if (value == 0) return " 0 ";
    const ExactDecimal exact = exactDecimal(std::fabs(value));
    const std::string all = exact.integerDigits + exact.fractionDigits;
    const size_t first = all.find_first_not_of('0');
    // The power of ten of the first significant digit.
    int power = static_cast<int>(exact.integerDigits.size()) - 1 - static_cast<int>(first);
    std::string significant = all.substr(first);
    std::string kept = significant.substr(0, static_cast<size_t>(digits));
    kept.resize(static_cast<size_t>(digits), '0');
    if (significant.size() > static_cast<size_t>(digits) && significant[static_cast<size_t>(digits)] >= '5') {
        if (incrementDigits(kept)) {
            kept = "1" + std::string(static_cast<size_t>(digits) - 1, '0');
            ++power;
        }
    }
    while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
    const int n = static_cast<int>(kept.size());
    const int p = power - (n - 1);

    std::string text = value < 0 ? "-" : " ";
    if (p >= 0 && n + p <= digits) {
        text += kept + std::string(static_cast<size_t>(p), '0');
    } else if (p < 0 && -p <= digits) {
        if (n > -p)
            text += kept.substr(0, static_cast<size_t>(n + p)) + "." + kept.substr(static_cast<size_t>(n + p));
        else
            text += "." + std::string(static_cast<size_t>(-p - n), '0') + kept;
    } else {
        text += kept.substr(0, 1);
        if (n > 1) text += "." + kept.substr(1);
        const int e = n - 1 + p;
        text += std::string("E") + (e < 0 ? "-" : "+") + std::to_string(e < 0 ? -e : e);
    }
    return text + " ";
}

// A print field such as "#####.######": rounded half away from zero to the
// field's decimals, a 0 before the point below 1, no sign on a value that
// rounds to zero, right-aligned; "%" and the whole text when it is too wide.
std::string referencePrintUsing(double value, std::string_view picture) {
    const size_t point = picture.find('.');
    const size_t decimals = picture.size() - point - 1;
    const ExactDecimal exact = exactDecimal(std::fabs(value));
    std::string digits = exact.integerDigits + exact.fractionDigits.substr(0, decimals);
    // The first dropped digit decides: 5 or more is at least half, and a half goes away from zero.
    if (exact.fractionDigits[decimals] >= '5' && incrementDigits(digits)) digits = "1" + digits;
    const std::string fraction = digits.substr(digits.size() - decimals);
    std::string whole = digits.substr(0, digits.size() - decimals);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const std::string text = (value < 0 && !zero ? "-" : "") + whole + "." + fraction;
    if (text.size() > picture.size()) return "%" + text;
    return std::string(picture.size() - text.size(), ' ') + text;
}

void check(const std::string& got, const std::string& want, const char* what, double value) {
    if (got == want) return;
    std::fprintf(stderr, "%s of %.17g (%a): got \"%s\", want \"%s\"\n", what, value, value, got.c_str(), want.c_str());
    std::abort();
}

void checkValue(double value) {
    if (!std::isfinite(value)) return;  // no screen or file shows a value that is not finite
    check(formatFreeNumber(value, 16), referenceFreeNumber(value, 16), "free number, 16 digits", value);
    check(formatFreeNumber(value, 7), referenceFreeNumber(value, 7), "free number, 7 digits", value);
    const float single = static_cast<float>(value);
    if (std::isfinite(single)) {
        // Display copies are single precision, written with 7 digits.
        const double copy = static_cast<double>(single);
        check(formatFreeNumber(copy, 7), referenceFreeNumber(copy, 7), "free number of a display copy", copy);
    }
    for (std::string_view picture : {"#####.######", "####.######", "###.###"})
        check(printUsing(value, picture), referencePrintUsing(value, picture), std::string(picture).c_str(), value);
}

}  // namespace

// Eight bytes are the bits of a double; anything else is read as a decimal
// text, so that short decimals and their halves come up often.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        checkValue(value);
        return 0;
    }
    if (size > 64) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkValue(std::strtod(text.c_str(), nullptr));
    return 0;
}
