/*
 * Reduces one spot's landing points to a weighted centroid, then measures the rms and largest
 * distances from it in a second pass.
 */
#include "analysis/spot_statistics.h"

#include <algorithm>
#include <cmath>

SpotStatistics spotStatistics(std::span<const LandingPoint> landed, int lost, std::span<const LandingPoint> edge) {
    SpotStatistics spot;
    spot.rays = static_cast<int>(landed.size()) + lost;
    spot.lost = lost;
    // With nothing landed the weights sum to 0 and the divisions below would give NaN; any edge
    // points are ignored too.
    if (landed.empty()) return spot;
    double sumWeights = 0;
    double sumX = 0;
    double sumY = 0;
    for (const LandingPoint& p : landed) {
        sumWeights += p.weight;
        sumX += p.weight * p.x;
        sumY += p.weight * p.y;
    }
    spot.centroidX = sumX / sumWeights;
    spot.centroidY = sumY / sumWeights;
    // A second pass about the centroid keeps the digits of a small spot far off the axis.
    double sumSquares = 0;
    double largestSquare = 0;
    auto squareFromCentroid = [&spot](const LandingPoint& p) {
        const double dx = p.x - spot.centroidX;
        const double dy = p.y - spot.centroidY;
        return (dx * dx) + (dy * dy);
    };
    for (const LandingPoint& p : landed) {
        const double square = squareFromCentroid(p);
        sumSquares += p.weight * square;
        largestSquare = std::max(largestSquare, square);
    }
    for (const LandingPoint& p : edge) largestSquare = std::max(largestSquare, squareFromCentroid(p));
    // Landed points of equal y at x = 0 and 4 with weights 1 and 3 have their centroid at x = 3,
    // so rms is sqrt((9 + 3) / 4), about 1.73, and geo, which ignores weights, is 3.
    spot.rms = std::sqrt(sumSquares / sumWeights);
    spot.geo = std::sqrt(largestSquare);
    return spot;
}
