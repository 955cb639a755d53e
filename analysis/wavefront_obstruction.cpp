/*
 * Turns the points where rim rays meet the later mirrors into convex outlines and tests light
 * against them in two ways. startFootprints makes one list per mirror, collectFootprint fills the
 * lists ray by ray, and footprintOutlines is for when all the rays are in. For the incoming beam,
 * incomingShadows carries the outlines along one light direction onto the launch plane, and
 * shadowedShare then needs only that flat result, cell by cell. For the legs between mirrors,
 * stoppedBetweenMirrors goes back to the outlines and the surfaces in space.
 */
#include "analysis/wavefront_obstruction.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "design/optical_design.h"
#include "trace/surface_kind.h"

namespace {

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero for points in
// line. (0, 0), (1, 0), (1, 1) give 1.
double turn(const SpacePoint& o, const SpacePoint& a, const SpacePoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain: the convex hull, counter-clockwise.
std::vector<SpacePoint> convexHull(std::vector<SpacePoint> points) {
    std::sort(points.begin(), points.end(),
              [](const SpacePoint& a, const SpacePoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    std::vector<SpacePoint> hull(2 * points.size());
    size_t k = 0;
    // The lower side, left to right. Popping on zero as well drops duplicates and points along an
    // edge.
    for (const SpacePoint& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The upper side, right to left; the bound k + 1 keeps the finished lower side from being
    // popped.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        const SpacePoint& p = points[i - 1];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The walk back ends on the starting point, which must not stand twice. Points all in one line
    // leave fewer than three corners, an outline that insideConvex finds nothing inside.
    hull.resize(k - 1);
    return hull;
}

// Relies on counter-clockwise corners; a point on an edge counts as inside.
bool insideConvex(const std::vector<SpacePoint>& corners, double x, double y) {
    if (corners.size() < 3) return false;
    const SpacePoint p{x, y, 0};
    for (size_t i = 0; i < corners.size(); ++i)
        if (turn(corners[i], corners[(i + 1) % corners.size()], p) < 0) return false;
    return true;
}

// Where the line a + t·(b - a) crosses the surface of `frame` near its tangent
// plane, in the surface's own x and y, with the line parameter; none when the
// line runs along the plane or passes outside the surface's reach.
struct Crossing {
    double t;
    double x;
    double y;
};
std::optional<Crossing> crossSurface(const Surface& surface, const SurfaceFrame3& frame, const SpacePoint& a,
                                     const SpacePoint& b) {
    const SpacePoint la = inFrame(frame, a);
    const SpacePoint lb = inFrame(frame, b);
    const double dz = lb.z - la.z;
    if (dz == 0) return std::nullopt;
    double t = (0 - la.z) / dz;
    const SpacePoint onPlane = la + t * (lb - la);
    const auto sag = surfaceSag(surface, std::hypot(onPlane.x, onPlane.y));
    if (!sag) return std::nullopt;
    // The sag at the tangent plane's crossing corrects t once, without iterating: for la.z = -10,
    // lb.z = 10 and a sag of 0.2, t goes from 0.5 to 0.51.
    t = (*sag - la.z) / dz;
    const SpacePoint on = la + t * (lb - la);
    return Crossing{t, on.x, on.y};
}

}  // namespace

FootprintCollector startFootprints(const OpticalDesign& design) {
    FootprintCollector collector;
    // Surface 1 and the focal surface, which is the last, get no list: a surfaceCount of 3 leaves
    // one, for surface 2.
    collector.points.resize(static_cast<size_t>(std::max(0, design.surfaceCount - 2)));
    return collector;
}

void collectFootprint(FootprintCollector& collector, const std::vector<SpacePoint>& localPoints) {
    // List j belongs to surface j + 2, whose point is entry j + 1, so localPoints must reach the
    // last mirror.
    for (size_t j = 0; j < collector.points.size(); ++j) collector.points[j].push_back(localPoints[j + 1]);
}

std::vector<FootprintOutline> footprintOutlines(const FootprintCollector& collector) {
    std::vector<FootprintOutline> outlines;
    for (size_t j = 0; j < collector.points.size(); ++j)
        outlines.push_back({static_cast<int>(j) + 2, convexHull(collector.points[j])});
    return outlines;
}

std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const std::vector<SurfaceFrame3>& frames,
                                         const std::vector<FootprintOutline>& outlines, const SpacePoint& incoming) {
    std::vector<PupilShadow> shadows;
    const SurfaceFrame3& first = frames[0];
    // The light's direction and the launch plane in surface 1's own frame.
    const SpacePoint d{dot(incoming, first.xAxis), incoming.y, dot(incoming, first.zAxis)};
    const double launchZ = -launchReady.launchOffset();
    const double h = launchReady.semiAperture;
    // Light running along the launch plane never meets it, and h divides the corners below.
    if (d.z == 0 || h == 0) return shadows;
    for (const FootprintOutline& outline : outlines) {
        const Surface& surface = launchReady.surface(outline.surface);
        const SurfaceFrame3& frame = frames[static_cast<size_t>(outline.surface - 1)];
        PupilShadow shadow{outline.surface, {}};
        double along = 0;
        for (const SpacePoint& corner : outline.corners) {
            const auto sag = surfaceSag(surface, std::hypot(corner.x, corner.y));
            const SpacePoint q = inFrame(first, inSpace(frame, corner.x, corner.y, sag ? *sag : 0));
            // Back along the light to the launch plane; t < 0 where the mirror stands before it.
            const double t = (q.z - launchZ) / d.z;
            // The sum has the sign of the mean, so a tilted mirror that straddles the launch plane
            // is judged as a whole. With launchZ = -5 and d.z = 1, a corner at z = -8 adds -3.
            along += t;
            shadow.corners.push_back({(q.x - t * d.x) / h, (q.y - t * d.y) / h, 0});
        }
        if (shadow.corners.size() < 3 || !(along < 0)) continue;
        // Seen along the light the corners may run clockwise, as for a mirror whose x axis is
        // reversed; the hull restores the order insideConvex needs.
        shadow.corners = convexHull(shadow.corners);
        shadow.xMin = shadow.xMax = shadow.corners[0].x;
        shadow.yMin = shadow.yMax = shadow.corners[0].y;
        for (const SpacePoint& c : shadow.corners) {
            shadow.xMin = std::min(shadow.xMin, c.x);
            shadow.xMax = std::max(shadow.xMax, c.x);
            shadow.yMin = std::min(shadow.yMin, c.y);
            shadow.yMax = std::max(shadow.yMax, c.y);
        }
        shadows.push_back(shadow);
    }
    return shadows;
}

namespace {

// The convex polygon clipped to the half plane where (p - a)·n >= 0.
std::vector<SpacePoint> clipped(const std::vector<SpacePoint>& polygon, double ax, double ay, double nx, double ny) {
    std::vector<SpacePoint> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SpacePoint& p = polygon[i];
        const SpacePoint& q = polygon[(i + 1) % polygon.size()];
        const double sp = (p.x - ax) * nx + (p.y - ay) * ny;
        const double sq = (q.x - ax) * nx + (q.y - ay) * ny;
        if (sp >= 0) out.push_back(p);
        // The edge crosses the boundary, so sp and sq differ and the division is sound: sp = 3 and
        // sq = -1 put the new corner at t = 0.75.
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0});
        }
    }
    return out;
}

double polygonArea(const std::vector<SpacePoint>& polygon) {
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SpacePoint& p = polygon[i];
        const SpacePoint& q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

double shadowedShare(const std::vector<PupilShadow>& shadows, double x0, double y0, double d) {
    double share = 0;
    for (const PupilShadow& shadow : shadows) {
        if (x0 + d <= shadow.xMin || x0 >= shadow.xMax || y0 + d <= shadow.yMin || y0 >= shadow.yMax) continue;
        // A cell wholly inside: its four corners are.
        if (insideConvex(shadow.corners, x0, y0) && insideConvex(shadow.corners, x0 + d, y0) &&
            insideConvex(shadow.corners, x0, y0 + d) && insideConvex(shadow.corners, x0 + d, y0 + d))
            return 1;
        // Cut by the cell's four sides in turn, each normal pointing into the cell.
        std::vector<SpacePoint> part = shadow.corners;
        part = clipped(part, x0, 0, 1, 0);
        if (!part.empty()) part = clipped(part, x0 + d, 0, -1, 0);
        if (!part.empty()) part = clipped(part, 0, y0, 0, 1);
        if (!part.empty()) part = clipped(part, 0, y0 + d, 0, -1);
        // The largest cover by a single shadow is kept, not a sum, so overlapping shadows do not
        // count twice.
        if (part.size() >= 3) share = std::max(share, polygonArea(part) / (d * d));
    }
    return std::min(share, 1.0);
}

bool stoppedBetweenMirrors(const OpticalDesign& design, const std::vector<SurfaceFrame3>& frames,
                           const std::vector<FootprintOutline>& outlines, const std::vector<SpacePoint>& globalPoints) {
    for (const FootprintOutline& outline : outlines) {
        const int j = outline.surface;
        const Surface& surface = design.surface(j);
        const SurfaceFrame3& frame = frames[static_cast<size_t>(j - 1)];
        // Leg k runs from surface k - 1 to surface k. The leg that arrives at mirror j is left
        // out, since it ends on that mirror; for j = 2 no leg remains.
        for (int k = 2; k < j; ++k) {
            const auto crossing = crossSurface(surface, frame, globalPoints[static_cast<size_t>(k - 2)],
                                               globalPoints[static_cast<size_t>(k - 1)]);
            if (crossing && crossing->t > 0 && crossing->t < 1 && insideConvex(outline.corners, crossing->x, crossing->y))
                return true;
        }
    }
    return false;
}
