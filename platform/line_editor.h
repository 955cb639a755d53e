#pragma once
#include <string>

class PcDisplay;
class Platform;

constexpr size_t LINE_EDITOR_MAX = 255;

// Where the cursor goes when Return ends a typed line.
enum class AfterReturn {
    NextRow,     // column 1 of the next row, scrolling on rows 24 and 25
    StayOnLine,  // behind the last typed character
};

// Reads one typed line with echo: Backspace or Left removes the last
// character, Escape removes them all, Return ends the line. At most 255
// characters are kept; an extended key other than Left appends a NUL.
std::string editLine(PcDisplay& display, Platform& platform, AfterReturn afterReturn = AfterReturn::NextRow);
