#pragma once
// The size of one spot from the landing points of its rays.
#include <span>

struct LandingPoint {
    double x, y;
};

struct SpotStatistics {
    int rays = 0;  // traced
    int lost = 0;  // missed a surface, or landed at no finite position
    // About the centroid of the landed rays; all 0 when none landed.
    double centroidX = 0;
    double centroidY = 0;
    double rms = 0;  // root mean square distance from the centroid
    double geo = 0;  // largest distance from the centroid
};

inline bool anyLanded(const SpotStatistics& spot) { return spot.rays > spot.lost; }

// The statistics of the landed points, with `lost` more rays traced that never landed.
SpotStatistics spotStatistics(std::span<const LandingPoint> landed, int lost);
