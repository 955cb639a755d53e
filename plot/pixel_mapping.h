#pragma once
// Where a focal-plane position is drawn: pure functions of the plot constants
// and the plot state in force.
#include <array>
#include <cstdint>

#include "analysis/spot_samples.h"
#include "plot/plot_state.h"

struct PixelPosition {
    int64_t column;
    int64_t row;
};

// The pixels of one position, in the order they are set.
struct SamplePixels {
    std::array<PixelPosition, 8> at;
    int count;
};

// floor of a scaled offset as a pixel count. Offsets beyond any screen (far
// past 16 bits) and NaN become a count far outside it, so their pixels are
// skipped like any other off-screen point.
int64_t pixelOffset(double scaled);

// The mirrored pair of the position (x, y): the column from referenceX at the
// horizontal scale, the rows y·plotScaleY below and above spotCentreY.
SamplePixels mirroredPairPixels(const DisplayProfile& profile, const PlotState& plot, double x, double y);

// The pixels of a pupil sample of a pass: the mirrored pair for the centre and
// x-field spots; for the y field the lower spot, plotShiftY below spotCentreY,
// with its mirror image above; for the mirrored fields of an untilted system
// the eight pixels of the four field spots, the upper and lower ones a quarter turn.
SamplePixels samplePixels(const DisplayProfile& profile, const PlotState& plot, SpotPass pass, double x, double y);
