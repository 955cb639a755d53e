/*
 * Takes a ray through a row of mirrors, one surface after the other, and leaves it at the last.
 * The caller makes the table once with surfacesOf and passes it to trace for each ray; it is a
 * snapshot, so a later change to the design needs a new table. At each surface the ray is turned
 * into the surface's axes, moved to the hit point, reflected and turned into the outgoing axes.
 * The order of operations in the formulas matters, since regrouping them can change the last bits.
 */
#pragma once
// A plain scalar port of the trace's formulas, the yardstick the trace's own
// paths are measured against: the surfaces copied into a flat table, the ray
// six local doubles, one function without templates, kinds or exceptions.
// It gives the same bits as traceRay (the benchmarks check a sum of them).
#include <cmath>
#include <vector>

#include "design/optical_design.h"
#include "trace/ray_trace.h"

namespace plain_port {

struct PlainSurface {
    double R, k, tiltCos, tiltSin, separation;
    bool tilted;
};

// Row 0 is copied too, because trace reads the distance to surface 1 from it.
inline std::vector<PlainSurface> surfacesOf(const OpticalDesign& design) {
    std::vector<PlainSurface> table;
    for (int i = 0; i <= design.surfaceCount; ++i) {
        const Surface& s = design.surface(i);
        table.push_back({s.signedRadius, s.conicFactor, s.tiltCos, s.tiltSin, s.signedSeparation, s.tiltDeg != 0});
    }
    return table;
}

// Traces the ray in full mode, in six local doubles; false when it misses a surface.
inline bool trace(const std::vector<PlainSurface>& table, int count, Ray& ray) {
    double x = ray.x, y = ray.y, z = ray.z, l = ray.l, m = ray.m, n = ray.n;
    for (int i = 1; i <= count; ++i) {
        const PlainSurface& s = table[static_cast<size_t>(i)];
        const double sep = table[static_cast<size_t>(i - 1)].separation;
        double v = sep;
        if (s.tilted) {
            // The vertex, at x = 0 and z = sep before the turn, lies at tiltSin * sep and tiltCos
            // * sep after it: x is shifted here, z later through v. Surface 1 takes its start
            // point as already in its own axes and turns only the direction.
            if (i != 1) {
                const double x0 = x;
                x = s.tiltCos * x + s.tiltSin * z;
                z = s.tiltCos * z - s.tiltSin * x0;
                x = x - s.tiltSin * sep;
                v = s.tiltCos * v;
            }
            const double l0 = l;
            l = s.tiltCos * l + s.tiltSin * n;
            n = s.tiltCos * n - s.tiltSin * l0;
        }
        const double R = s.R;
        const double k = s.k;
        if (R != 0 && k == 1) {
            const double sigma = R > 0 ? 1.0 : -1.0;
            const double d = z - v;
            const double w = d - R;
            const double q = (((R * R) - (x * x)) - (y * y)) - (w * w);
            const double b = ((x * l) + (y * m)) + (w * n);
            const double disc = (b * b) + q;
            // Negated so that a NaN counts as a miss too.
            if (!(disc >= 0)) return false;
            const double r = std::sqrt(disc);
            const double t = (r * sigma) + b;
            x = x - l * t;
            y = y - m * t;
            z = d - n * t;
            const double cI = r / std::fabs(R);
            // Equals cI except for rounding, so g is twice the cosine of incidence.
            const double cR = std::sqrt(1 + ((cI * cI) - 1));
            const double g = cI + cR;
            l = (-l) - ((x * g) / R);
            m = (-m) - ((y * g) / R);
            n = (-n) - (((z - R) * g) / R);
        } else {
            if (n == 0) return false;
            const double u = (z - v) / n;
            x = x - l * u;
            y = y - m * u;
            z = 0;
            if (R == 0) {
                l = -l;
                m = -m;
                n = std::fabs(n);
            } else {
                // Meets x² + y² + k z² = 2 R z from the vertex plane. With k = 0, R = 100 and an
                // axial ray at x = 10, a2 = 0, a1 = -200 and a0 = 100, so t = 0.5.
                const double a2 = ((l * l) + (m * m)) + ((n * n) * k);
                const double a1 = (((l * x) + (m * y)) - (n * R)) * 2;
                const double a0 = (x * x) + (y * y);
                if (a1 == 0) return false;
                double t;
                if (a2 == 0) {
                    t = (-a0) / a1;
                } else {
                    const double disc = (a1 * a1) - ((a2 * 4) * a0);
                    if (!(disc >= 0)) return false;
                    // The root of smaller size; both terms below the line share a sign, so nothing
                    // cancels.
                    t = (-2 * a0) / (((a1 / std::fabs(a1)) * std::sqrt(disc)) + a1);
                }
                x = (l * t) + x;
                y = (m * t) + y;
                z = n * t;
                const double p = (z * k) - R;
                const double len = std::sqrt((p * p) + ((x * x) + (y * y)));
                if (len == 0) return false;
                double nx = x / len, ny = y / len, nz = p / len;
                if (0 > n * nz) {
                    nx = -nx;
                    ny = -ny;
                    nz = -nz;
                }
                const double g = ((l * nx) + (m * ny)) + (n * nz);
                l = ((g * 2) * nx) - l;
                m = ((g * 2) * ny) - m;
                n = ((g * 2) * nz) - n;
            }
        }
        // The same turn again, not its inverse, makes the axes follow the folded beam: at a 45°
        // flat, l, n go from 0, 1 to 0.707, 0.707, then -0.707, 0.707, and back to 0, 1.
        if (s.tilted) {
            const double z0 = z;
            const double l0 = l;
            l = s.tiltCos * l + s.tiltSin * n;
            n = s.tiltCos * n - s.tiltSin * l0;
            z = s.tiltCos * z - s.tiltSin * x;
            x = s.tiltCos * x + s.tiltSin * z0;
        }
    }
    // Written only here, so a miss leaves the caller's ray as it was.
    ray = Ray{x, y, z, l, m, n};
    return true;
}

}  // namespace plain_port
