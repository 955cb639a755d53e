#pragma once
#include <optional>
#include <vector>

struct OpticalDesign;

// The radius of the first dark ring of the Airy disk on the focal plane:
// 1.22 wavelengths times the focal ratio, from the exit components of the two
// axial marginal rays; its sign only mirrors the ring. None when the light
// leaves the system parallel. The design is read only; a marginal ray that
// misses a surface throws TraceFailure.
std::optional<double> airyRadius(const OpticalDesign& design);

struct RingPosition {
    double x, y;
};

// The focal-plane positions the ring is drawn from, in drawing order: the
// unit-ring pupil samples scaled to the radius, each also mirrored in x where
// it is off the y axis. Each position is drawn with its mirror image in y.
std::vector<RingPosition> airyRingPositions(double radius);
