// The batched trace, compiled once for each instruction set Highway targets
// (foreach_target includes this file again for each) and chosen at run time;
// the browser build compiles only Highway's portable lanes (CMakeLists.txt
// says why). The formulas are those of the surface kinds' intersect and of the trace loop,
// operation for operation, with the lanes' branches turned into selections
// and the misses into a mask.
#include "trace/batched_trace.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "trace/frame_change.h"
#include "trace/surface_kind.h"

#ifndef __EMSCRIPTEN__
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "trace/batched_trace.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#endif
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace batched_trace {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// One vector of rays and the lanes that have missed a surface so far.
struct Lanes {
    V x, y, z, l, m, n;
    M missed;
};

// rotateByTilt on every lane.
HWY_INLINE void rotateLanes(V c, V s, V& a, V& b) {
    const V a0 = a;
    a = hn::Add(hn::Mul(c, a), hn::Mul(s, b));
    b = hn::Sub(hn::Mul(c, b), hn::Mul(s, a0));
}

// meetTangentPlane on every lane.
HWY_INLINE void meetTangentPlaneLanes(Lanes& r, V v) {
    const D d;
    r.missed = hn::Or(r.missed, hn::Eq(r.n, hn::Zero(d)));
    const V dz = hn::Sub(r.z, v);
    const V u = hn::Div(dz, r.n);
    r.x = hn::Sub(r.x, hn::Mul(r.l, u));
    r.y = hn::Sub(r.y, hn::Mul(r.m, u));
    r.z = hn::Zero(d);
}

// PlaneSurface::intersect on every lane.
HWY_INLINE void intersectLanes(const PlaneSurface&, Lanes& r, V v) {
    meetTangentPlaneLanes(r, v);
    r.l = hn::Neg(r.l);
    r.m = hn::Neg(r.m);
    r.n = hn::Abs(r.n);
}

// SphereSurface::intersect on every lane.
HWY_INLINE void intersectLanes(const SphereSurface& sphere, Lanes& r, V v) {
    const D d;
    const V R = hn::Set(d, sphere.R);
    const V sigma = hn::Set(d, sphere.R > 0 ? 1.0 : -1.0);
    const V dz = hn::Sub(r.z, v);
    const V w = hn::Sub(dz, R);
    const V q = hn::Sub(hn::Sub(hn::Sub(hn::Mul(R, R), hn::Mul(r.x, r.x)), hn::Mul(r.y, r.y)), hn::Mul(w, w));
    const V b = hn::Add(hn::Add(hn::Mul(r.x, r.l), hn::Mul(r.y, r.m)), hn::Mul(w, r.n));
    const V disc = hn::Add(hn::Mul(b, b), q);
    r.missed = hn::Or(r.missed, hn::Not(hn::Ge(disc, hn::Zero(d))));
    const V root = hn::Sqrt(disc);
    const V t = hn::Add(hn::Mul(root, sigma), b);
    r.x = hn::Sub(r.x, hn::Mul(r.l, t));
    r.y = hn::Sub(r.y, hn::Mul(r.m, t));
    r.z = hn::Sub(dz, hn::Mul(r.n, t));
    const V cosIncidence = hn::Div(root, hn::Abs(R));
    const V one = hn::Set(d, 1.0);
    const V cosReflection = hn::Sqrt(hn::Add(one, hn::Sub(hn::Mul(cosIncidence, cosIncidence), one)));
    const V g = hn::Add(cosIncidence, cosReflection);
    r.l = hn::Sub(hn::Neg(r.l), hn::Div(hn::Mul(r.x, g), R));
    r.m = hn::Sub(hn::Neg(r.m), hn::Div(hn::Mul(r.y, g), R));
    r.n = hn::Sub(hn::Neg(r.n), hn::Div(hn::Mul(hn::Sub(r.z, R), g), R));
}

// ConicSurface::intersect on every lane. The linear root of a2 = 0 is
// computed only when a lane needs it.
HWY_INLINE void intersectLanes(const ConicSurface& conic, Lanes& r, V v) {
    const D d;
    const V zero = hn::Zero(d);
    const V R = hn::Set(d, conic.R);
    const V k = hn::Set(d, conic.k);
    const V two = hn::Set(d, 2.0);
    meetTangentPlaneLanes(r, v);
    const V a2 = hn::Add(hn::Add(hn::Mul(r.l, r.l), hn::Mul(r.m, r.m)), hn::Mul(hn::Mul(r.n, r.n), k));
    const V a1 = hn::Mul(hn::Sub(hn::Add(hn::Mul(r.l, r.x), hn::Mul(r.m, r.y)), hn::Mul(r.n, R)), two);
    const V a0 = hn::Add(hn::Mul(r.x, r.x), hn::Mul(r.y, r.y));
    r.missed = hn::Or(r.missed, hn::Eq(a1, zero));
    const M linear = hn::Eq(a2, zero);
    const V disc = hn::Sub(hn::Mul(a1, a1), hn::Mul(hn::Mul(a2, hn::Set(d, 4.0)), a0));
    r.missed = hn::Or(r.missed, hn::AndNot(linear, hn::Not(hn::Ge(disc, zero))));
    V t = hn::Div(hn::Mul(hn::Set(d, -2.0), a0),
                  hn::Add(hn::Mul(hn::Div(a1, hn::Abs(a1)), hn::Sqrt(disc)), a1));
    if (!hn::AllFalse(d, linear)) t = hn::IfThenElse(linear, hn::Div(hn::Neg(a0), a1), t);
    r.x = hn::Add(hn::Mul(r.l, t), r.x);
    r.y = hn::Add(hn::Mul(r.m, t), r.y);
    r.z = hn::Mul(r.n, t);
    // ConicSurface::normal.
    const V p = hn::Sub(hn::Mul(r.z, k), R);
    const V len = hn::Sqrt(hn::Add(hn::Mul(p, p), hn::Add(hn::Mul(r.x, r.x), hn::Mul(r.y, r.y))));
    r.missed = hn::Or(r.missed, hn::Eq(len, zero));
    V nx = hn::Div(r.x, len);
    V ny = hn::Div(r.y, len);
    V nz = hn::Div(p, len);
    const M turn = hn::Lt(hn::Mul(r.n, nz), zero);
    nx = hn::IfThenElse(turn, hn::Neg(nx), nx);
    ny = hn::IfThenElse(turn, hn::Neg(ny), ny);
    nz = hn::IfThenElse(turn, hn::Neg(nz), nz);
    const V g = hn::Add(hn::Add(hn::Mul(r.l, nx), hn::Mul(r.m, ny)), hn::Mul(r.n, nz));
    const V g2 = hn::Mul(g, two);
    r.l = hn::Sub(hn::Mul(g2, nx), r.l);
    r.m = hn::Sub(hn::Mul(g2, ny), r.m);
    r.n = hn::Sub(hn::Mul(g2, nz), r.n);
}

// Rays traced side by side in each step: two vectors keep the divider busy
// while each waits on its chain of divisions and square roots.
constexpr size_t GROUP = 2;

// surface_intersection::intersectInPlace and leaveSurface for a group of vectors.
HWY_INLINE void traceSurface(const OpticalDesign& design, int i, std::array<Lanes, GROUP>& group) {
    const D d;
    const Surface& surface = design.surface(i);
    const bool tilted = surface.tiltDeg != 0;
    const V c = hn::Set(d, surface.tiltCos);
    const V s = hn::Set(d, surface.tiltSin);
    const double separation = vertexDepth(design, i);
    double vertex = separation;
    if (tilted && i != 1) vertex = surface.tiltCos * vertex;
    const V v = hn::Set(d, vertex);
    if (tilted) {
        const V shift = hn::Set(d, surface.tiltSin * separation);
        for (Lanes& r : group) {
            if (i != 1) {
                rotateLanes(c, s, r.x, r.z);
                r.x = hn::Sub(r.x, shift);
            }
            rotateLanes(c, s, r.l, r.n);
        }
    }
    // The kind's formulas run in a call of their own: visitSurfaceKind is
    // compiled for the baseline and cannot inline code for this target.
    visitSurfaceKind(surface, [&group, v](const auto& kind) HWY_ATTR {
        for (Lanes& r : group) intersectLanes(kind, r, v);
    });
}

HWY_INLINE void leaveSurface(const OpticalDesign& design, int i, TraceMode mode, std::array<Lanes, GROUP>& group) {
    const D d;
    const Surface& surface = design.surface(i);
    if (surface.tiltDeg == 0) return;
    const bool last = i == design.surfaceCount;
    if (last && mode == TraceMode::LastSurfaceFrame) return;
    const V c = hn::Set(d, surface.tiltCos);
    const V s = hn::Set(d, surface.tiltSin);
    for (Lanes& r : group) {
        if (last && mode == TraceMode::LandingPosition) {
            r.x = hn::Add(hn::Mul(c, r.x), hn::Mul(s, r.z));
        } else {
            rotateLanes(c, s, r.l, r.n);
            rotateLanes(c, s, r.x, r.z);
        }
    }
}

// The six fields of rays first .. first + GROUP·lanes - 1, loaded, traced and stored back.
struct Fields {
    std::array<double*, 6> of;
    uint8_t* missed;
    double* hitX;
    double* hitY;
    size_t stride;  // between one surface's intersections and the next's
    const Ray* shared;  // if set, the z, l, m and n every ray starts with
};

HWY_INLINE void traceGroup(const OpticalDesign& design, TraceMode mode, const Fields& fields, size_t first) {
    const D d;
    const size_t lanes = hn::Lanes(d);
    std::array<Lanes, GROUP> group;
    for (size_t g = 0; g < GROUP; ++g) {
        const size_t at = first + g * lanes;
        Lanes& r = group[g];
        r.x = hn::LoadU(d, fields.of[0] + at);
        r.y = hn::LoadU(d, fields.of[1] + at);
        if (fields.shared) {
            r.z = hn::Set(d, fields.shared->z);
            r.l = hn::Set(d, fields.shared->l);
            r.m = hn::Set(d, fields.shared->m);
            r.n = hn::Set(d, fields.shared->n);
        } else {
            r.z = hn::LoadU(d, fields.of[2] + at);
            r.l = hn::LoadU(d, fields.of[3] + at);
            r.m = hn::LoadU(d, fields.of[4] + at);
            r.n = hn::LoadU(d, fields.of[5] + at);
        }
        r.missed = hn::FirstN(d, 0);
    }
    const int count = design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        traceSurface(design, i, group);
        if (fields.hitX) {
            const size_t row = static_cast<size_t>(i - 1) * fields.stride + first;
            for (size_t g = 0; g < GROUP; ++g) {
                hn::StoreU(group[g].x, d, fields.hitX + row + g * lanes);
                hn::StoreU(group[g].y, d, fields.hitY + row + g * lanes);
            }
        }
        leaveSurface(design, i, mode, group);
    }
    for (size_t g = 0; g < GROUP; ++g) {
        const size_t at = first + g * lanes;
        const Lanes& r = group[g];
        hn::StoreU(r.x, d, fields.of[0] + at);
        hn::StoreU(r.y, d, fields.of[1] + at);
        hn::StoreU(r.z, d, fields.of[2] + at);
        hn::StoreU(r.l, d, fields.of[3] + at);
        hn::StoreU(r.m, d, fields.of[4] + at);
        hn::StoreU(r.n, d, fields.of[5] + at);
        std::array<uint8_t, (HWY_MAX_BYTES / sizeof(double) + 7) / 8> missed{};
        hn::StoreMaskBits(d, r.missed, missed.data());
        for (size_t lane = 0; lane < lanes; ++lane)
            fields.missed[at + lane] = static_cast<uint8_t>((missed[lane / 8] >> (lane % 8)) & 1);
    }
}

// The rays that fill whole groups are traced in place; the rest are copied
// into a group padded with copies of the last ray, traced, and copied back.
void traceRays(const OpticalDesign& design, TraceMode mode, RayBatch& rays, BatchIntersections* intersections,
               const Ray* shared) {
    const D d;
    const size_t width = GROUP * hn::Lanes(d);
    const size_t size = rays.size();
    const size_t surfaces = static_cast<size_t>(design.surfaceCount > 0 ? design.surfaceCount : 0);
    Fields fields{{rays.x.data(), rays.y.data(), rays.z.data(), rays.l.data(), rays.m.data(), rays.n.data()},
                  rays.missed.data(), nullptr, nullptr, size, shared};
    if (intersections) {
        intersections->x.resize(surfaces * size);
        intersections->y.resize(surfaces * size);
        fields.hitX = intersections->x.data();
        fields.hitY = intersections->y.data();
    }
    const size_t whole = size - size % width;
    for (size_t first = 0; first < whole; first += width) traceGroup(design, mode, fields, first);
    if (whole == size) return;

    const size_t rest = size - whole;
    constexpr size_t MAX_WIDTH = HWY_MAX_BYTES / sizeof(double) * GROUP;
    std::array<std::array<double, MAX_WIDTH>, 6> tail;
    std::array<uint8_t, MAX_WIDTH> tailMissed;
    std::array<double, MAX_WIDTH * MAX_SURFACES> tailHitX;
    std::array<double, MAX_WIDTH * MAX_SURFACES> tailHitY;
    Fields padded{{}, tailMissed.data(), nullptr, nullptr, width, shared};
    for (size_t f = 0; f < 6; ++f) {
        padded.of[f] = tail[f].data();
        for (size_t k = 0; k < width; ++k) tail[f][k] = fields.of[f][whole + (k < rest ? k : rest - 1)];
    }
    if (intersections) {
        padded.hitX = tailHitX.data();
        padded.hitY = tailHitY.data();
    }
    traceGroup(design, mode, padded, 0);
    for (size_t k = 0; k < rest; ++k) {
        for (size_t f = 0; f < 6; ++f) fields.of[f][whole + k] = tail[f][k];
        fields.missed[whole + k] = tailMissed[k];
        if (!intersections) continue;
        for (size_t i = 0; i < surfaces; ++i) {
            fields.hitX[i * size + whole + k] = tailHitX[i * width + k];
            fields.hitY[i * size + whole + k] = tailHitY[i * width + k];
        }
    }
}

// Whether ray k is flagged in the bits of `include`.
HWY_INLINE bool included(const uint8_t* include, size_t k) { return ((include[k / 8] >> (k % 8)) & 1) != 0; }

IntersectionExtent extentRayByRay(const double* x, const double* y, const uint8_t* include, size_t size) {
    IntersectionExtent extent;
    for (size_t k = 0; k < size; ++k)
        if (included(include, k)) widenExtent(extent, x[k], y[k]);
    return extent;
}

// Each lane keeps the extent of the rays it is given, and the lanes' extents
// are then widened into one. That gives the ray-by-ray result bit for bit
// except in one case: equal values have equal bits unless they are zeros,
// and of +0 and -0 the ray-by-ray record keeps the one that came first,
// which the lanes do not know; an extent with a zero extreme is worked out
// again ray by ray. x² + y² is never -0, and NaN is never taken by either.
IntersectionExtent extentOfRays(const double* x, const double* y, const uint8_t* include, size_t size) {
    const D d;
    const size_t lanes = hn::Lanes(d);
    V xMin = hn::Set(d, HUGE_VAL);
    V xMax = hn::Set(d, -HUGE_VAL);
    V yMin = xMin;
    V yMax = xMax;
    V largest = hn::Zero(d);
    size_t points = 0;
    size_t k = 0;
    // A vector's flags lie in one byte: its lanes are 1, 2, 4 or 8 and start at a multiple of their number.
    static_assert(HWY_MAX_BYTES / sizeof(double) <= 8);
    for (; k + lanes <= size; k += lanes) {
        const auto bits = static_cast<uint8_t>(include[k / 8] >> (k % 8));
        const M in = hn::LoadMaskBits(d, &bits);
        points += hn::CountTrue(d, in);
        const V vx = hn::LoadU(d, x + k);
        const V vy = hn::LoadU(d, y + k);
        xMin = hn::IfThenElse(hn::And(in, hn::Lt(vx, xMin)), vx, xMin);
        xMax = hn::IfThenElse(hn::And(in, hn::Gt(vx, xMax)), vx, xMax);
        yMin = hn::IfThenElse(hn::And(in, hn::Lt(vy, yMin)), vy, yMin);
        yMax = hn::IfThenElse(hn::And(in, hn::Gt(vy, yMax)), vy, yMax);
        const V radiusSquared = hn::Add(hn::Mul(vx, vx), hn::Mul(vy, vy));
        largest = hn::IfThenElse(hn::And(in, hn::Gt(radiusSquared, largest)), radiusSquared, largest);
    }
    constexpr size_t MAX_LANES = HWY_MAX_BYTES / sizeof(double);
    std::array<std::array<double, MAX_LANES>, 5> lanesOf;
    hn::StoreU(xMin, d, lanesOf[0].data());
    hn::StoreU(xMax, d, lanesOf[1].data());
    hn::StoreU(yMin, d, lanesOf[2].data());
    hn::StoreU(yMax, d, lanesOf[3].data());
    hn::StoreU(largest, d, lanesOf[4].data());
    IntersectionExtent extent;
    for (size_t lane = 0; lane < lanes; ++lane) {
        if (lanesOf[0][lane] < extent.xMin) extent.xMin = lanesOf[0][lane];
        if (lanesOf[1][lane] > extent.xMax) extent.xMax = lanesOf[1][lane];
        if (lanesOf[2][lane] < extent.yMin) extent.yMin = lanesOf[2][lane];
        if (lanesOf[3][lane] > extent.yMax) extent.yMax = lanesOf[3][lane];
        if (lanesOf[4][lane] > extent.largestRadiusSquared) extent.largestRadiusSquared = lanesOf[4][lane];
    }
    extent.points = static_cast<long>(points);
    for (; k < size; ++k)
        if (included(include, k)) widenExtent(extent, x[k], y[k]);
    if (extent.xMin == 0 || extent.xMax == 0 || extent.yMin == 0 || extent.yMax == 0)
        return extentRayByRay(x, y, include, size);
    return extent;
}

}  // namespace HWY_NAMESPACE
}  // namespace batched_trace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#ifdef __EMSCRIPTEN__
#define BATCHED_TRACE_CALL(function) batched_trace::HWY_NAMESPACE::function
#else
namespace batched_trace {
HWY_EXPORT(traceRays);
HWY_EXPORT(extentOfRays);
}  // namespace batched_trace
#define BATCHED_TRACE_CALL(function) HWY_DYNAMIC_DISPATCH(batched_trace::function)
#endif

void traceBatch(const OpticalDesign& design, RayBatch& rays, TraceMode mode, BatchIntersections* intersections,
                const Ray* sharedLaunch) {
    BATCHED_TRACE_CALL(traceRays)(design, mode, rays, intersections, sharedLaunch);
}

IntersectionExtent intersectionExtent(const BatchIntersections& intersections, size_t rays, int i,
                                      const uint8_t* include) {
    const size_t row = static_cast<size_t>(i - 1) * rays;
    return BATCHED_TRACE_CALL(extentOfRays)(intersections.x.data() + row, intersections.y.data() + row, include, rays);
}
#endif
