#pragma once
#include "platform/terminal/bitmap_scaling.h"
#include "platform/terminal/cell_frame.h"

class PcDisplay;

// How the mosaic divides a cell into dots: braille (2x4 dots), or half
// blocks (1x2 dots) for the Linux console, whose fonts have no braille.
enum class MosaicDots { Braille, HalfBlocks };

// The graphics screen as text for terminals without images: cells of dots
// over all but the last terminal row, a dot lit when any plot pixel under it
// is lit; the text layer's characters of rows 1 to 24 drawn as characters
// where they fall, and row 25 as text on the last terminal row.
CellFrame mosaicFrame(const PcDisplay& display, int columns, int rows, MosaicDots dots = MosaicDots::Braille);

// The braille character of one cell from its 2x4 dots (dots[x][y]); a blank
// when no dot is lit.
char32_t brailleCell(const bool (&dots)[2][4]);

// The plot pixels of text rows 1 to 24: the display's pixels without those
// that belong to the glyphs of the text layer's characters.
Bitmap plotPixels(const PcDisplay& display);
