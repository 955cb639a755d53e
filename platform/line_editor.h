#pragma once
#include <string>

class PcDisplay;
class Platform;

constexpr size_t LINE_EDITOR_MAX = 255;

// Reads one typed line with echo: Backspace or Left removes the last
// character, Escape removes them all, Return ends the line (and the cursor
// goes to column 1 of the next row). At most 255 characters are kept; an
// extended key other than Left appends a NUL.
std::string editLine(PcDisplay& display, Platform& platform);
