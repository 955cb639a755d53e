#pragma once
#include <string>

#include "platform/pc_display.h"

struct OpticalDesign;

enum class SpotPictureResult { Drawn, NoGraphicsMode, TraceFailed };

struct SpotPicture {
    SpotPictureResult result;
    std::string png;  // the PNG file's bytes, when drawn
};

// Draws the design's spot diagram as the Plot command draws it, on the
// graphics mode that start-up chooses for the adapter, as a PNG image of the
// screen, one image pixel a screen pixel. Row 25 is left blank: the abort
// hint ends with the plot, and no menu bar is drawn under it.
SpotPicture spotDiagramPng(const OpticalDesign& design, DisplayAdapter adapter);
