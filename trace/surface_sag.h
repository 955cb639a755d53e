#pragma once
#include <cmath>
#include <optional>

// The sag at height h of the surface x² + y² + k·z² = 2·R·z (c = 1/R, 0 for a
// plane), on the vertex side; none where the surface does not reach h.
inline std::optional<double> surfaceSag(double c, double k, double h) {
    const double q = 1 - ((((h * k) * h) * c) * c);
    if (q < 0) return std::nullopt;
    return ((c * h) * h) / (std::sqrt(q) + 1);
}
