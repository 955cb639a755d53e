#pragma once
#include <string>

#include "platform/pc_display.h"

struct OpticalDesign;

enum class SpotPictureResult { Written, NoGraphicsMode, TraceFailed, NotWritten };

// Draws the design's spot diagram as the Plot command draws it, on the
// graphics mode that start-up chooses for the adapter, and writes the screen
// to a PNG file, one image pixel a screen pixel. Row 25 is left blank: the
// abort hint ends with the plot, and no menu bar is drawn under it.
SpotPictureResult writeSpotDiagramPng(const OpticalDesign& design, DisplayAdapter adapter, const std::string& path);
