#pragma once
// The size of one spot from the landing points of its rays.
#include <span>

struct LandingPoint {
    double x, y;
    // The share of the pupil the ray stands for: its cell's area inside the
    // pupil circle, in cells; 1 for rays that stand for equal areas.
    double weight = 1;
};

struct SpotStatistics {
    int rays = 0;  // traced
    int lost = 0;  // missed a surface, or landed at no finite position
    // About the weighted centroid of the landed rays; all 0 when none landed.
    double centroidX = 0;
    double centroidY = 0;
    double rms = 0;  // root of the weighted mean square distance from the centroid
    double geo = 0;  // largest distance from the centroid, of the landed rays and the edge points
};

inline bool anyLanded(const SpotStatistics& spot) { return spot.rays > spot.lost; }

// The statistics of the landed points, with `lost` more rays traced that
// never landed. The edge points (rays of the pupil's rim) count only towards
// the geometric radius.
SpotStatistics spotStatistics(std::span<const LandingPoint> landed, int lost,
                              std::span<const LandingPoint> edge = {});
