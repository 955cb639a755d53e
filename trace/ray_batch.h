#pragma once
// Rays as structure-of-arrays: one array per field, so the batched trace
// loads and stores whole vectors of rays at a time.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "trace/ray_trace.h"

struct RayBatch {
    std::vector<double> x, y, z, l, m, n;
    // 1 where the ray missed a surface (where traceRay throws TraceFailure);
    // the ray's fields are then undefined.
    std::vector<uint8_t> missed;

    size_t size() const { return x.size(); }

    void resize(size_t count) {
        for (std::vector<double>* field : {&x, &y, &z, &l, &m, &n}) field->resize(count);
        missed.resize(count);
    }

    void set(size_t k, const Ray& ray) {
        x[k] = ray.x;
        y[k] = ray.y;
        z[k] = ray.z;
        l[k] = ray.l;
        m[k] = ray.m;
        n[k] = ray.n;
        missed[k] = 0;
    }

    Ray at(size_t k) const { return Ray{x[k], y[k], z[k], l[k], m[k], n[k]}; }
};

// Where every ray of a batch met every surface, in the surface's own frame at
// the reflected intersection (what traceRayVisiting shows): ray k at surface
// i is at index (i - 1) * size + k.
struct BatchIntersections {
    std::vector<double> x, y;
};

// Where a set of rays met one surface: how many, and the least and greatest
// x and y and x² + y² of their intersections, as a record widened by each
// ray in turn that takes a value only when it is strictly beyond its own.
struct IntersectionExtent {
    long points = 0;
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();
    double largestRadiusSquared = 0;
};

// Widens an extent (an IntersectionExtent, or a mirror's footprint, which has
// the same fields) by one intersection (x, y), each bound moved only by a
// value strictly beyond it.
template <typename Extent>
inline void widenExtent(Extent& extent, double x, double y) {
    ++extent.points;
    if (x < extent.xMin) extent.xMin = x;
    if (x > extent.xMax) extent.xMax = x;
    if (y < extent.yMin) extent.yMin = y;
    if (y > extent.yMax) extent.yMax = y;
    const double radiusSquared = (x * x) + (y * y);
    if (radiusSquared > extent.largestRadiusSquared) extent.largestRadiusSquared = radiusSquared;
}
