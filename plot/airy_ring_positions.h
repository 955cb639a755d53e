#pragma once
#include <vector>

struct RingPosition {
    double x, y;
};

// The focal-plane positions the Airy ring of the given radius (airyRadius) is
// drawn from, in drawing order: the unit-ring pupil samples scaled to the
// radius, each also mirrored in x where it is off the y axis. Each position
// is drawn with its mirror image in y.
std::vector<RingPosition> airyRingPositions(double radius);
