#include "analysis/spot_statistics.h"

#include <algorithm>
#include <cmath>

SpotStatistics spotStatistics(std::span<const LandingPoint> landed, int lost) {
    SpotStatistics spot;
    spot.rays = static_cast<int>(landed.size()) + lost;
    spot.lost = lost;
    if (landed.empty()) return spot;
    const double count = static_cast<double>(landed.size());
    double sumX = 0;
    double sumY = 0;
    for (const LandingPoint& p : landed) {
        sumX += p.x;
        sumY += p.y;
    }
    spot.centroidX = sumX / count;
    spot.centroidY = sumY / count;
    // A second pass about the centroid keeps the digits of a small spot far off the axis.
    double sumSquares = 0;
    double largestSquare = 0;
    for (const LandingPoint& p : landed) {
        const double dx = p.x - spot.centroidX;
        const double dy = p.y - spot.centroidY;
        const double square = (dx * dx) + (dy * dy);
        sumSquares += square;
        largestSquare = std::max(largestSquare, square);
    }
    spot.rms = std::sqrt(sumSquares / count);
    spot.geo = std::sqrt(largestSquare);
    return spot;
}
