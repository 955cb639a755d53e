#pragma once
#include <array>

// A pupil point in units of the pupil radius.
struct PupilSample {
    double x;
    double y;
};

constexpr int PUPIL_SAMPLE_COUNT = 60;

// The first-quadrant points of an 8-ring hexapolar pupil grid, ring m of
// radius m/8 holding 6m points: ring after ring from the outside in, each
// from 0 up to 90 degrees, rounded to 8 decimals. Mirrored in x and y they
// give the whole grid of 216 points; entries 1 to 13 are the unit ring.
extern const std::array<PupilSample, PUPIL_SAMPLE_COUNT> PUPIL_SAMPLES;
