#pragma once
// The sphere x² + y² + (z - R)² = R², centre (0, 0, R): the conic with k = 1,
// traced by the sphere's own intersection. A conic constant of exactly 0 is
// always a sphere.
#include <cmath>
#include <optional>

#include "design/optical_design.h"
#include "trace/conic_surface.h"
#include "trace/ray_trace.h"

struct SphereSurface {
    double R;  // signed radius
    double c;  // curvature 1/R

    static SphereSurface of(const Surface& surface) { return {surface.signedRadius, surface.curvature}; }

    // Sag, normal and power are those of the conic with k = 1.
    ConicSurface asConic() const { return {R, 1, c}; }
    std::optional<double> sag(double h) const { return asConic().sag(h); }
    SurfaceNormal normal(double x, double y, double z) const { return asConic().normal(x, y, z); }
    double paraxialPower(double cosTilt, double mu, double muNext) const {
        return asConic().paraxialPower(cosTilt, mu, muNext);
    }

    // From the frame with the vertex at z = v to the intersection on the
    // vertex side, then the negated mirror image of the direction.
    [[gnu::always_inline]] void intersect(Ray& ray, double v) const {
        const double sigma = R > 0 ? 1.0 : -1.0;
        const double d = ray.z - v;
        const double w = d - R;
        const double q = (((R * R) - (ray.x * ray.x)) - (ray.y * ray.y)) - (w * w);
        const double b = ((ray.x * ray.l) + (ray.y * ray.m)) + (w * ray.n);
        const double disc = (b * b) + q;
        // The negated test also refuses a discriminant that overflowed into NaN.
        if (!(disc >= 0)) rayMissesSurface();
        const double r = std::sqrt(disc);
        const double t = (r * sigma) + b;
        ray.x = ray.x - ray.l * t;
        ray.y = ray.y - ray.m * t;
        ray.z = d - ray.n * t;
        const double cosIncidence = r / std::fabs(R);
        const double cosReflection = std::sqrt(1 + ((cosIncidence * cosIncidence) - 1));
        const double g = cosIncidence + cosReflection;
        ray.l = (-ray.l) - ((ray.x * g) / R);
        ray.m = (-ray.m) - ((ray.y * g) / R);
        ray.n = (-ray.n) - (((ray.z - R) * g) / R);
    }
};
