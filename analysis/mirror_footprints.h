#pragma once
// The part of a mirror that the beam meets: the extent of the rays'
// intersection points in the surface's own frame.
#include <cmath>
#include <limits>

struct MirrorFootprint {
    int surface = 0;
    long points = 0;  // intersections held
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();
    // x² + y² of the intersection farthest from the vertex.
    double largestRadiusSquared = 0;
};

// The radius, about the vertex, of the smallest circle that holds the
// footprint: the size the mirror must be made if centred on its vertex.
inline double radiusFromVertex(const MirrorFootprint& footprint) { return std::sqrt(footprint.largestRadiusSquared); }
