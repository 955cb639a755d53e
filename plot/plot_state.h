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

// A fraction of a plot dimension, applied by multiplying by the numerator and
// then dividing by the denominator: that order fixes the rounding.
struct PlotRatio {
    int numerator;
    int denominator;
};

// The reduced spot diagram (Alt+P): its horizontal scale and spot distance
// are 7/9 of the normal ones.
constexpr PlotRatio REDUCED_PLOT_WIDTH{7, 9};

// The one stored plot picture: word 0 its width in pixels, word 1 its height
// in rows, then its pixel rows, 8 pixels to a byte. The store is a fixed
// block of 14601 16-bit words (29202 bytes), which holds the larger of the
// two captures, 714 x 309 pixels in 27814 bytes.
constexpr int PLOT_CAPTURE_WORDS = 14601;
using PlotCapture = std::array<int16_t, PLOT_CAPTURE_WORDS>;

// Before the first capture the store holds an empty picture of this size: as
// wide as the 640x200 capture and taller than that screen, whose recall
// therefore leaves the cleared screen.
constexpr int16_t BLANK_CAPTURE_WIDTH = 634;
constexpr int16_t BLANK_CAPTURE_HEIGHT = 328;

// The store as start-up leaves it.
constexpr PlotCapture blankPlotCapture() {
    PlotCapture capture{};
    capture[0] = BLANK_CAPTURE_WIDTH;
    capture[1] = BLANK_CAPTURE_HEIGHT;
    return capture;
}
