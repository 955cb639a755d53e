#pragma once
// The conic x² + y² + k·z² = 2·R·z about its vertex (k = 1 - conic constant):
// a paraboloid for k = 0, ellipsoids and hyperboloids otherwise.
#include <cmath>
#include <optional>

#include "design/optical_design.h"
#include "trace/plane_surface.h"
#include "trace/ray_trace.h"

struct ConicSurface {
    double R;  // signed radius at the vertex
    double k;  // conic factor
    double c;  // curvature 1/R

    static ConicSurface of(const Surface& surface) {
        return {surface.signedRadius, surface.conicFactor, surface.curvature};
    }

    // The sag at height h on the vertex side; none where the surface does not reach h.
    std::optional<double> sag(double h) const {
        const double q = 1 - ((((h * k) * h) * c) * c);
        if (q < 0) return std::nullopt;
        return ((c * h) * h) / (std::sqrt(q) + 1);
    }

    // The unit normal at (x, y, z) on the surface, along the gradient of
    // x² + y² + k·z² - 2·R·z: at the vertex it points away from the centre of
    // curvature (0, 0, R). RayMissesSurface where that gradient is zero.
    [[gnu::always_inline]] SurfaceNormal normal(double x, double y, double z) const {
        const double p = (z * k) - R;
        const double len = std::sqrt((p * p) + ((x * x) + (y * y)));
        if (len == 0) rayMissesSurface();
        return {x / len, y / len, p / len};
    }

    // The vertex sphere's power, the same in both sections.
    double paraxialPower(double cosTilt, double mu, double muNext) const {
        return ((cosTilt * muNext) - (cosTilt * mu)) * c;
    }

    // From the tangent plane z = v to the root nearer it, then the mirror
    // image of the direction about the normal.
    [[gnu::always_inline]] void intersect(Ray& ray, double v) const {
        meetTangentPlane(ray, v);
        const double a2 = ((ray.l * ray.l) + (ray.m * ray.m)) + ((ray.n * ray.n) * k);
        const double a1 = (((ray.l * ray.x) + (ray.m * ray.y)) - (ray.n * R)) * 2;
        const double a0 = (ray.x * ray.x) + (ray.y * ray.y);
        // a1 = 0 leaves the linear root undefined and the choice of root without a side.
        if (a1 == 0) rayMissesSurface();
        double t;
        if (a2 == 0) {
            t = (-a0) / a1;
        } else {
            const double disc = (a1 * a1) - ((a2 * 4) * a0);
            // The negated test also refuses a discriminant that overflowed into NaN.
            if (!(disc >= 0)) rayMissesSurface();
            // The root nearer the tangent plane, in the form free of cancellation.
            t = (-2 * a0) / (((a1 / std::fabs(a1)) * std::sqrt(disc)) + a1);
        }
        ray.x = (ray.l * t) + ray.x;
        ray.y = (ray.m * t) + ray.y;
        ray.z = ray.n * t;
        SurfaceNormal facing = normal(ray.x, ray.y, ray.z);
        // Turned to the same side as the ray's n.
        if (0 > ray.n * facing.z) {
            facing.x = -facing.x;
            facing.y = -facing.y;
            facing.z = -facing.z;
        }
        const double g = ((ray.l * facing.x) + (ray.m * facing.y)) + (ray.n * facing.z);
        ray.l = ((g * 2) * facing.x) - ray.l;
        ray.m = ((g * 2) * facing.y) - ray.m;
        ray.n = ((g * 2) * facing.z) - ray.n;
    }
};
