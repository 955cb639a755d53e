#include "design/design_file.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "design/free_number_format.h"
#include "platform/file_system.h"

namespace {

constexpr const char* LINE_END = "\r\n";

// Numbers on one line: each keeps its trailing blank and is followed by a comma.
std::string numberLine(std::initializer_list<double> values) {
    std::string line;
    for (double v : values) {
        if (!line.empty()) line += ',';
        line += formatFreeNumber(v, 16);
    }
    return line + LINE_END;
}

// The number items of a design file, one after another.
class NumberStream {
public:
    explicit NumberStream(std::string_view text) : text_(text) {}

    // The next item as a number; nothing at the end of the text or for an
    // item that is not a decimal number.
    std::optional<double> next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        if (pos_ >= text_.size()) return std::nullopt;
        std::string item;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ',' || c == ' ' || c == '\r') break;
            if (c != '\t' && c != '\n') item += c;
            ++pos_;
        }
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
        } else if (pos_ < text_.size() && text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        }
        return decimalValue(item);
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A sign, digits with at most one point (it may come first), and an
    // optional exponent; the value is the correctly rounded double.
    static std::optional<double> decimalValue(const std::string& item) {
        size_t i = 0;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
        size_t digits = 0;
        bool point = false;
        for (; i < item.size(); ++i) {
            if (isDigit(item[i])) {
                ++digits;
            } else if (item[i] == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (digits == 0) return std::nullopt;
        if (i < item.size() && (item[i] == 'E' || item[i] == 'e')) {
            ++i;
            if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
            const size_t exponentStart = i;
            while (i < item.size() && isDigit(item[i])) ++i;
            if (i == exponentStart) return std::nullopt;
        }
        if (i != item.size()) return std::nullopt;
        // The C locale's point, whatever locale the program runs in.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        const double value = strtod_l(item.c_str(), nullptr, cLocale);
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool displayCopiesFinite(const Surface& s) {
    return fitsDisplayCopy(s.radius) && fitsDisplayCopy(s.conicConstant) && fitsDisplayCopy(s.separation) &&
           fitsDisplayCopy(s.tiltDeg);
}

}  // namespace

std::string designFileText(const OpticalDesign& design) {
    const int count = design.surfaceCount;
    std::string text = formatFreeNumber(count, 7) + LINE_END;
    for (int i = 1; i <= count + 1; ++i) {
        text += formatFreeNumber(design.mediumSign[static_cast<size_t>(i)], 16);
        text += (i <= count) ? "," : LINE_END;
    }
    for (int i = 1; i <= count; ++i) {
        const Surface& s = design.surface(i);
        text += numberLine({s.signedRadius, s.conicFactor, s.tiltDeg, s.signedSeparation, s.tiltSin, s.tiltCos});
    }
    text += numberLine({design.semiAperture, design.fieldAngleDeg, design.fieldSin, design.fieldCos});
    return text;
}

std::optional<OpticalDesign> parseDesignFile(std::string_view text, const OpticalDesign& previous) {
    NumberStream numbers(text);
    const auto countValue = numbers.next();
    if (!countValue) return std::nullopt;
    // Halves go to the even neighbour under the default rounding mode.
    const double rounded = std::nearbyint(*countValue);
    if (!(rounded >= 1 && rounded <= MAX_SURFACES)) return std::nullopt;
    const int count = static_cast<int>(rounded);

    OpticalDesign design = previous;
    design.surfaceCount = static_cast<int16_t>(count);
    for (int i = 1; i <= count + 1; ++i) {
        const auto sign = numbers.next();
        // A direction sign is +1 or -1; any other value would break the signed forms.
        if (!sign || (*sign != 1 && *sign != -1)) return std::nullopt;
        design.mediumSign[static_cast<size_t>(i)] = *sign;
    }
    for (int i = 1; i <= count; ++i) {
        Surface& s = design.surface(i);
        for (double* field : {&s.signedRadius, &s.conicFactor, &s.tiltDeg, &s.signedSeparation, &s.tiltSin, &s.tiltCos}) {
            const auto value = numbers.next();
            if (!value) return std::nullopt;
            *field = *value;
        }
        deriveFromStoredSurface(design, i);
        if (!displayCopiesFinite(s)) return std::nullopt;
    }
    for (double* field : {&design.semiAperture, &design.fieldAngleDeg, &design.fieldSin, &design.fieldCos}) {
        const auto value = numbers.next();
        if (!value) return std::nullopt;
        *field = *value;
    }
    deriveFromStoredPupil(design);
    if (!fitsDisplayCopy(design.aperture) || !fitsDisplayCopy(design.fieldAngleDeg)) return std::nullopt;
    return design;
}

DesignFileRead readDesignFile(const std::string& stem, const OpticalDesign& previous) {
    const FileText file = readFileAnyExtensionCase(stem, DESIGN_EXTENSION, MAX_DESIGN_FILE_BYTES);
    if (file.error != PlatformError::None) return {file.error, std::nullopt};
    if (file.truncated) return {PlatformError::None, std::nullopt};
    return {PlatformError::None, parseDesignFile(file.text, previous)};
}
