#pragma once
// Where the Trace screen prints each residual value, for tests that read the
// screen against the report.
#include <cstddef>
#include <string>

// A value's place on the Trace screen: row, first column and width.
struct ScreenField {
    const char* label;
    int row, column, width;
};

inline constexpr ScreenField CENTRE_FIELDS[] = {
    {"ast'", 3, 2, 12},      {"l's", 3, 14, 12},      {"l't", 3, 26, 12},       {"B.F.L.", 3, 56, 12},
    {"AST'", 6, 2, 12},      {"L'S", 6, 14, 12},      {"L'T", 6, 26, 12},       {"Coma'S", 9, 2, 12},
    {"Coma'T", 9, 14, 12},   {"LA'S", 9, 26, 12},     {"LA'T", 9, 38, 12},      {"Focus'S", 12, 2, 12},
    {"Focus'T", 12, 14, 12}, {"F/ratio", 12, 26, 12}, {"LA'toler", 12, 38, 12}, {"TILT", 3, 68, 11},
    {"Tilt'S", 6, 57, 11},   {"Tilt'T", 6, 68, 11},   {"Field diameter", 9, 63, 11}, {"Anamorphism", 12, 65, 7},
};
// The - field edge's fields; the + field's are PLUS_EDGE_COLUMNS to the right.
inline constexpr ScreenField EDGE_FIELDS[] = {
    {"AST'", 16, 2, 11}, {"X'S", 16, 13, 12}, {"X'T", 16, 25, 12}, {"Coma'S", 19, 2, 11}, {"Coma'T", 19, 13, 12},
};
inline constexpr int PLUS_EDGE_COLUMNS = 42;

// The PRINT USING picture of a field of that width.
inline std::string pictureOfWidth(int width) {
    return width == 12 ? "#####.######" : width == 11 ? "####.######" : "###.###";
}

// The text without its leading and trailing blanks.
inline std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}
