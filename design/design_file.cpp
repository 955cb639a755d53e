#include "design/design_file.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <locale.h>
#include <vector>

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

// One item of a design file.
struct Item {
    enum class Kind { End, Number, NotANumber, TooLarge } kind = Kind::End;
    double value = 0;
    std::string text;  // as the file holds it, tabs and line feeds dropped
    int line = 1;      // the line it starts on
};

// The number items of a design file, one after another.
class NumberStream {
public:
    explicit NumberStream(std::string_view text) : text_(text) {}

    // The next item; of kind End at the end of the text.
    Item next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        Item item;
        item.line = lineAt(pos_);
        if (pos_ >= text_.size()) return item;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ',' || c == ' ' || c == '\r') break;
            if (c != '\t' && c != '\n') item.text += c;
            ++pos_;
        }
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
        } else if (pos_ < text_.size() && text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        }
        classify(item);
        return item;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A sign, digits with at most one point (it may come first), and an
    // optional exponent; the value is the correctly rounded double.
    static void classify(Item& item) {
        const std::string& text = item.text;
        item.kind = Item::Kind::NotANumber;
        size_t i = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t digits = 0;
        bool point = false;
        for (; i < text.size(); ++i) {
            if (isDigit(text[i])) {
                ++digits;
            } else if (text[i] == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (digits == 0) return;
        if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            const size_t exponentStart = i;
            while (i < text.size() && isDigit(text[i])) ++i;
            if (i == exponentStart) return;
        }
        if (i != text.size()) return;
        // The C locale's point, whatever locale the program runs in.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        item.value = strtod_l(text.c_str(), nullptr, cLocale);
        item.kind = std::isfinite(item.value) ? Item::Kind::Number : Item::Kind::TooLarge;
    }

    // The line of the character at `pos`; the positions asked for only grow.
    int lineAt(size_t pos) {
        for (; counted_ < pos; ++counted_) {
            const char c = text_[counted_];
            // A line ends with LF, with CR LF, or with a CR alone.
            if (c == '\n' || (c == '\r' && (counted_ + 1 == text_.size() || text_[counted_ + 1] != '\n'))) ++line_;
        }
        return line_;
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t counted_ = 0;
    int line_ = 1;
};

// An item's text for a message: printable ASCII, and not too long.
std::string shownItem(const std::string& text) {
    constexpr size_t MOST = 20;
    std::string shown;
    for (const char c : text.substr(0, MOST)) shown += (c >= ' ' && c < 0x7f) ? c : '?';
    return text.size() > MOST ? shown + "..." : shown;
}

std::string numbersText(int count) { return std::to_string(count) + (count == 1 ? " number" : " numbers"); }

// Where a text that ends too early departs from the lines that Save writes:
// the first line that does not hold its numbers. `count` is the surface
// count, 0 when the text ends before it.
DesignFileProblem shortFileProblem(std::string_view text, int count) {
    std::vector<int> found;  // numbers on each line, line 1 first
    NumberStream numbers(text);
    Item item = numbers.next();
    for (; item.kind != Item::Kind::End; item = numbers.next()) {
        const auto line = static_cast<size_t>(item.line);
        if (found.size() < line) found.resize(line, 0);
        ++found[line - 1];
    }
    const int lastLine = count == 0 ? 1 : count + 3;
    for (int line = 1; line <= lastLine; ++line) {
        const int expected = line == 1 ? 1 : line == 2 ? count + 1 : line == lastLine ? 4 : 6;
        const int held = static_cast<size_t>(line) <= found.size() ? found[static_cast<size_t>(line) - 1] : 0;
        if (held != expected) return {line, "expected " + numbersText(expected) + ", found " + std::to_string(held)};
    }
    return {item.line, "the file ends early"};  // not reached: a text that ends early is short on some line
}

// A value of a design file as a message names it, e.g. "the tilt" + " of
// surface " + 2; the text is made only for a message.
struct ValueName {
    const char* name;
    const char* joiner = nullptr;  // before the number; none for a value without one
    int number = 0;
};

std::string nameText(const ValueName& value) {
    return value.joiner ? value.name + std::string(value.joiner) + std::to_string(value.number) : value.name;
}

// The items of a design file read in order into the values they hold; the
// first item that cannot be its value is noted as the problem.
class DesignFileReader {
public:
    DesignFileReader(std::string_view text, DesignFileProblem* problem)
        : text_(text), numbers_(text), problem_(problem) {}

    // The next item as `value`.
    std::optional<double> read(const ValueName& value) {
        last_ = numbers_.next();
        switch (last_.kind) {
            case Item::Kind::Number: return last_.value;
            case Item::Kind::End: refuse(shortFileProblem(text_, count_)); break;
            case Item::Kind::NotANumber:
                refuse(nameText(value) +
                       (last_.text.empty() ? " is empty" : " is not a number: " + shownItem(last_.text)));
                break;
            case Item::Kind::TooLarge: tooLarge(value, last_); break;
        }
        return std::nullopt;
    }

    // The item last read.
    const Item& last() const { return last_; }
    // The surface count once it is read, which fixes the lines of the file.
    void setCount(int count) { count_ = count; }

    // Notes that the last item is out of the range that `rule` states.
    void refuseOutOfRange(const ValueName& value, const std::string& rule) {
        refuse(nameText(value) + " must be " + rule + ", not " + shownItem(last_.text));
    }
    // Notes that `item`, or a value derived from it, is too large to hold.
    void tooLarge(const ValueName& value, const Item& item) {
        refuse({item.line, nameText(value) + " is too large: " + shownItem(item.text)});
    }

private:
    void refuse(std::string what) { refuse({last_.line, std::move(what)}); }
    void refuse(DesignFileProblem problem) {
        if (problem_) *problem_ = std::move(problem);
    }

    std::string_view text_;
    NumberStream numbers_;
    DesignFileProblem* problem_;
    Item last_;
    int count_ = 0;
};

// The stored values of a surface line, as messages name them, in the order of the line.
constexpr const char* SURFACE_VALUES[] = {"the radius",     "the conic factor", "the tilt",
                                          "the separation", "the tilt sine",    "the tilt cosine"};
constexpr ValueName PUPIL_VALUES[] = {
    {"the semi-aperture"}, {"the field angle"}, {"the field sine"}, {"the field cosine"}};
constexpr ValueName SURFACE_COUNT{"the surface count"};

ValueName surfaceValue(size_t k, int i) { return {SURFACE_VALUES[k], " of surface ", i}; }

}  // namespace

std::string designFileText(const OpticalDesign& design) {
    const int count = design.surfaceCount;
    std::string text = formatFreeNumber(count, 7) + LINE_END;
    for (int i = 1; i <= count + 1; ++i) {
        text += formatFreeNumber(design.mediumSignAt(i), 16);
        text += (i <= count) ? "," : LINE_END;
    }
    for (int i = 1; i <= count; ++i) {
        const Surface& s = design.surface(i);
        text += numberLine({s.signedRadius, s.conicFactor, s.tiltDeg, s.signedSeparation, s.tiltSin, s.tiltCos});
    }
    text += numberLine({design.semiAperture, design.fieldAngleDeg, design.fieldSin, design.fieldCos});
    return text;
}

std::optional<OpticalDesign> parseDesignFile(std::string_view text, const OpticalDesign& previous,
                                             DesignFileProblem* problem) {
    DesignFileReader reader(text, problem);
    const auto countValue = reader.read(SURFACE_COUNT);
    if (!countValue) return std::nullopt;
    // Halves go to the even neighbour under the default rounding mode.
    const double rounded = std::nearbyint(*countValue);
    if (!(rounded >= 1 && rounded <= MAX_SURFACES)) {
        reader.refuseOutOfRange(SURFACE_COUNT, "1 to " + std::to_string(MAX_SURFACES) + " when rounded");
        return std::nullopt;
    }
    const int count = static_cast<int>(rounded);
    reader.setCount(count);

    OpticalDesign design = previous;
    design.surfaceCount = static_cast<int16_t>(count);
    for (int i = 1; i <= count + 1; ++i) {
        const ValueName name{"direction sign", " ", i};
        const auto sign = reader.read(name);
        if (!sign) return std::nullopt;
        // A direction sign is +1 or -1; any other value would break the signed forms.
        if (*sign != 1 && *sign != -1) {
            reader.refuseOutOfRange(name, "1 or -1");
            return std::nullopt;
        }
        design.mediumSign[static_cast<size_t>(i)] = *sign;
    }
    for (int i = 1; i <= count; ++i) {
        Surface& s = design.surface(i);
        double* const stored[] = {&s.signedRadius,     &s.conicFactor, &s.tiltDeg,
                                  &s.signedSeparation, &s.tiltSin,     &s.tiltCos};
        Item items[std::size(stored)];
        for (size_t k = 0; k < std::size(stored); ++k) {
            const auto value = reader.read(surfaceValue(k, i));
            if (!value) return std::nullopt;
            *stored[k] = *value;
            items[k] = reader.last();
        }
        deriveFromStoredSurface(design, i);
        // Each entered value, derived from the stored value at the same place of the line, needs a finite display copy.
        const double entered[] = {s.radius, s.conicConstant, s.tiltDeg, s.separation};
        for (size_t k = 0; k < std::size(entered); ++k) {
            if (!fitsDisplayCopy(entered[k])) {
                reader.tooLarge(surfaceValue(k, i), items[k]);
                return std::nullopt;
            }
        }
    }
    double* const pupil[] = {&design.semiAperture, &design.fieldAngleDeg, &design.fieldSin, &design.fieldCos};
    Item items[std::size(pupil)];
    for (size_t k = 0; k < std::size(pupil); ++k) {
        const auto value = reader.read(PUPIL_VALUES[k]);
        if (!value) return std::nullopt;
        *pupil[k] = *value;
        items[k] = reader.last();
    }
    deriveFromStoredPupil(design);
    const double entered[] = {design.aperture, design.fieldAngleDeg};
    for (size_t k = 0; k < std::size(entered); ++k) {
        if (!fitsDisplayCopy(entered[k])) {
            reader.tooLarge(PUPIL_VALUES[k], items[k]);
            return std::nullopt;
        }
    }
    return design;
}

DesignFileRead readDesignFile(const std::string& stem, const OpticalDesign& previous) {
    const FileText file = readFileAnyExtensionCase(stem, DESIGN_EXTENSION, MAX_DESIGN_FILE_BYTES);
    if (file.error != PlatformError::None) return {file.error, std::nullopt, {}, {}};
    if (file.truncated)
        return {PlatformError::None, std::nullopt, {0, "larger than " + std::to_string(MAX_DESIGN_FILE_BYTES >> 20) + " MiB"},
                file.identity};
    DesignFileRead read;
    read.design = parseDesignFile(file.text, previous, &read.problem);
    read.file = file.identity;
    return read;
}
