#pragma once
#include <array>
#include <cstdint>

// Per-mode plot constants, set once at start-up from the graphics mode.
struct DisplayProfile {
    int16_t plotCentreX = 0;
    int16_t plotCentreY = 0;
    float plotScaleX = 0;
    float plotScaleY = 0;
    int16_t plotShiftX = 0;
    int16_t plotShiftY = 0;
};

DisplayProfile displayProfileFor(int16_t screenMode);

// The scale and centres in force for the plot being drawn.
struct PlotState {
    float currentScaleX = 0;
    int16_t currentShiftX = 0;
    int16_t spotCentreX = 0;
    int16_t spotCentreY = 0;
    double referenceX = 0;
    double referenceY = 0;
};

// The one stored plot picture: word 0 width, word 1 height, then pixel rows.
constexpr int PLOT_CAPTURE_WORDS = 14601;
using PlotCapture = std::array<int16_t, PLOT_CAPTURE_WORDS>;
