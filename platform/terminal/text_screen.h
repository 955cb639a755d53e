#pragma once
#include "platform/terminal/cell_frame.h"

class PcDisplay;

// The display's 80x25 text cells at the top left of a terminal of the given
// size, code page 437 turned into Unicode. In text mode the cursor shows
// where the display has it (column 80 while it waits past the last column);
// in a graphics mode these are the characters of the text layer and the
// cursor is hidden.
CellFrame textScreenFrame(const PcDisplay& display, int columns, int rows);

// Text on a graphics screen is drawn white, on black.
constexpr uint8_t GRAPHICS_TEXT_COLOUR = 15;

// Row 25 of the display's text layer (the graphics bar and the hints under a
// plot) on terminal row `row`, in the colours of graphics-screen text.
void putGraphicsTextRow(const PcDisplay& display, CellFrame& frame, int row);

// The cells around a graphics screen shown as an image over text rows 1 to
// 24: those cells blank under the image, row 25 as text, the cursor hidden.
CellFrame imageScreenFrame(const PcDisplay& display, int columns, int rows);

// A terminal too small for the program: a notice in the middle until it grows.
CellFrame tooSmallFrame(int columns, int rows);
