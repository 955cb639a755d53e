/*
 * Scales the unit-ring pupil samples by a radius and adds the x mirror image of those off the y
 * axis.
 */
#include "plot/airy_ring_positions.h"

#include <cstddef>

#include "analysis/pupil_samples.h"

namespace {

// The unit ring of the pupil samples: entries 1 to 13.
constexpr int UNIT_RING_ENTRIES = 13;

}  // namespace

std::vector<RingPosition> airyRingPositions(double radius) {
    std::vector<RingPosition> positions;
    for (int entry = 0; entry < UNIT_RING_ENTRIES; ++entry) {
        const PupilSample& sample = PUPIL_SAMPLES[static_cast<size_t>(entry)];
        const double x = sample.x * radius;
        const double y = sample.y * radius;
        positions.push_back({x, y});
        // A sample on the axis is its own mirror image and would be listed twice.
        if (x != 0) positions.push_back({-x, y});
    }
    return positions;
}
