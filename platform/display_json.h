#pragma once
#include <string>

class PcDisplay;

// The display as JSON: mode, cursor, the 25 rows as UTF-8, and the colours
// of every cell as base-32 (foreground) and decimal (background) digits.
std::string snapshotJson(const PcDisplay& display);
