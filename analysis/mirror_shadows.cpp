#include "analysis/mirror_shadows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "analysis/pupil_grid.h"
#include "analysis/pupil_obstruction.h"
#include "design/optical_design.h"
#include "trace/surface_kind.h"

namespace {

// Corners of a mirror's elliptical rim, a degree apart.
constexpr int OUTLINE_CORNERS = 360;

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
    for (const SpacePoint& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        const SpacePoint& p = points[i - 1];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

// Whether (x, y) lies in the convex polygon, its rim included: outside its
// bounds at once, else by halving the fan of triangles about corner 0 down
// to the one the point's direction falls in.
bool insideConvex(const OutlinePolygon& outline, double x, double y) {
    const std::vector<SpacePoint>& c = outline.corners;
    if (c.size() < 3 || x < outline.xMin || x > outline.xMax || y < outline.yMin || y > outline.yMax) return false;
    const SpacePoint p{x, y, 0};
    if (turn(c[0], c[1], p) < 0 || turn(c[0], c.back(), p) > 0) return false;
    size_t low = 1, high = c.size() - 1;
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        (turn(c[0], c[middle], p) >= 0 ? low : high) = middle;
    }
    return turn(c[low], c[low + 1], p) >= 0;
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
    t = (*sag - la.z) / dz;
    const SpacePoint on = la + t * (lb - la);
    return Crossing{t, on.x, on.y};
}

// The least and greatest x and y of a polygon's corners (an outline or a
// shadow), which it must have.
template <typename Polygon>
void setBounds(Polygon& polygon) {
    polygon.xMin = polygon.xMax = polygon.corners[0].x;
    polygon.yMin = polygon.yMax = polygon.corners[0].y;
    for (const auto& c : polygon.corners) {
        polygon.xMin = std::min(polygon.xMin, c.x);
        polygon.xMax = std::max(polygon.xMax, c.x);
        polygon.yMin = std::min(polygon.yMin, c.y);
        polygon.yMax = std::max(polygon.yMax, c.y);
    }
}

}  // namespace

OutlinePolygon outlinePolygon(const MirrorOutline& outline) {
    OutlinePolygon polygon{outline.surface, {}};
    for (int k = 0; k < OUTLINE_CORNERS; ++k) {
        const double angle = (2 * std::numbers::pi * k) / OUTLINE_CORNERS;
        polygon.corners.push_back({outline.centreX + outline.semiAxisX * std::cos(angle),
                                   outline.centreY + outline.semiAxisY * std::sin(angle), 0});
    }
    setBounds(polygon);
    return polygon;
}

std::vector<LiftedOutline> liftedOutlines(const std::vector<SurfaceFrame3>& frames, const OpticalDesign& launchReady,
                                          const std::vector<OutlinePolygon>& outlines) {
    std::vector<LiftedOutline> lifted;
    const SurfaceFrame3& first = frames[0];
    for (const OutlinePolygon& outline : outlines) {
        const Surface& surface = launchReady.surface(outline.surface);
        const SurfaceFrame3& frame = frames[static_cast<size_t>(outline.surface - 1)];
        LiftedOutline mirror{outline.surface, {}};
        mirror.corners.reserve(outline.corners.size());
        for (const SpacePoint& corner : outline.corners) {
            const auto sag = surfaceSag(surface, std::hypot(corner.x, corner.y));
            mirror.corners.push_back(inFrame(first, inSpace(frame, corner.x, corner.y, sag ? *sag : 0)));
        }
        lifted.push_back(std::move(mirror));
    }
    return lifted;
}

std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const SurfaceFrame3& first,
                                         const std::vector<LiftedOutline>& lifted, const SpacePoint& incoming) {
    std::vector<PupilShadow> shadows;
    // The light's direction and the launch plane in surface 1's own frame.
    const SpacePoint d{dot(incoming, first.xAxis), incoming.y, dot(incoming, first.zAxis)};
    const double launchZ = -launchReady.launchOffset();
    const double h = launchReady.semiAperture;
    if (d.z == 0 || h == 0) return shadows;
    for (const LiftedOutline& mirror : lifted) {
        PupilShadow shadow{mirror.surface, {}};
        shadow.corners.reserve(mirror.corners.size());
        double along = 0;
        for (const SpacePoint& q : mirror.corners) {
            // Back along the light to the launch plane; t < 0 where the mirror stands before it.
            const double t = (q.z - launchZ) / d.z;
            along += t;
            shadow.corners.push_back({(q.x - t * d.x) / h, (q.y - t * d.y) / h, 0});
        }
        if (shadow.corners.size() < 3 || !(along < 0)) continue;
        shadow.corners = convexHull(shadow.corners);
        setBounds(shadow);
        shadows.push_back(shadow);
    }
    return shadows;
}

std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const std::vector<SurfaceFrame3>& frames,
                                         const std::vector<OutlinePolygon>& outlines, const SpacePoint& incoming) {
    return incomingShadows(launchReady, frames[0], liftedOutlines(frames, launchReady, outlines), incoming);
}

namespace {

// The convex polygon clipped to the half plane where (p - a)·n >= 0.
std::vector<SpacePoint> clipped(const std::vector<SpacePoint>& polygon, double ax, double ay, double nx, double ny) {
    std::vector<SpacePoint> out;
    // A line cuts a convex polygon at two points at most: one corner more at most.
    out.reserve(polygon.size() + 1);
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SpacePoint& p = polygon[i];
        const SpacePoint& q = polygon[(i + 1) % polygon.size()];
        const double sp = (p.x - ax) * nx + (p.y - ay) * ny;
        const double sq = (q.x - ax) * nx + (q.y - ay) * ny;
        if (sp >= 0) out.push_back(p);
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

// The x-interval of the convex polygon along the line at height y; empty
// (left > right) where the line misses it.
struct Chord {
    double left = INFINITY;
    double right = -INFINITY;
};
Chord chordAt(const std::vector<SpacePoint>& corners, double y) {
    Chord chord;
    for (size_t i = 0; i < corners.size(); ++i) {
        const SpacePoint& p = corners[i];
        const SpacePoint& q = corners[(i + 1) % corners.size()];
        if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) continue;
        // An edge along the line gives both its ends, any other the point it crosses at.
        const double a = p.y == q.y ? p.x : p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x);
        const double b = p.y == q.y ? q.x : a;
        chord.left = std::min({chord.left, a, b});
        chord.right = std::max({chord.right, a, b});
    }
    return chord;
}

// The shadowed share of each cell of one row, cells [begin, end) of the grid,
// the row's band from y0 to y0 + d: between the chords of both of the band's
// edges a cell lies wholly inside, beyond the band's own reach wholly
// outside; a cell across the edge is clipped to the exact area.
void shadeRow(const PupilShadow& shadow, const PupilGrid& grid, size_t begin, size_t end, double y0,
              std::vector<double>& shares) {
    const double d = grid.cellSize;
    std::vector<SpacePoint> band = clipped(shadow.corners, 0, y0, 0, 1);
    if (!band.empty()) band = clipped(band, 0, y0 + d, 0, -1);
    if (band.size() < 3) return;
    double reachLeft = band[0].x, reachRight = band[0].x;
    for (const SpacePoint& c : band) {
        reachLeft = std::min(reachLeft, c.x);
        reachRight = std::max(reachRight, c.x);
    }
    const Chord low = chordAt(shadow.corners, y0);
    const Chord high = chordAt(shadow.corners, y0 + d);
    const double innerLeft = std::max(low.left, high.left);
    const double innerRight = std::min(low.right, high.right);
    for (size_t k = begin; k < end; ++k) {
        const double x0 = -1 + grid.cells[k].column * d;
        if (x0 + d <= reachLeft || x0 >= reachRight) continue;
        double share = 1;
        if (!(x0 >= innerLeft && x0 + d <= innerRight)) {
            std::vector<SpacePoint> part = clipped(band, x0, 0, 1, 0);
            if (!part.empty()) part = clipped(part, x0 + d, 0, -1, 0);
            share = part.size() >= 3 ? polygonArea(part) / (d * d) : 0;
        }
        shares[k] = std::max(shares[k], share);
    }
}

}  // namespace

bool centredInPupil(const PupilShadow& shadow) {
    // The centroid of the polygon from its triangles' signed areas.
    double twiceArea = 0, sx = 0, sy = 0;
    const std::vector<SpacePoint>& c = shadow.corners;
    for (size_t i = 0; i < c.size(); ++i) {
        const SpacePoint& p = c[i];
        const SpacePoint& q = c[(i + 1) % c.size()];
        const double cross = p.x * q.y - q.x * p.y;
        twiceArea += cross;
        sx += (p.x + q.x) * cross;
        sy += (p.y + q.y) * cross;
    }
    if (twiceArea == 0) return false;
    const double x = sx / (3 * twiceArea);
    const double y = sy / (3 * twiceArea);
    return (x * x) + (y * y) < 1;
}

double shadowWidth(const std::vector<PupilShadow>& shadows) {
    if (shadows.empty()) return 0;
    double xMin = shadows[0].xMin, xMax = shadows[0].xMax, yMin = shadows[0].yMin, yMax = shadows[0].yMax;
    for (const PupilShadow& s : shadows) {
        xMin = std::min(xMin, s.xMin);
        xMax = std::max(xMax, s.xMax);
        yMin = std::min(yMin, s.yMin);
        yMax = std::max(yMax, s.yMax);
    }
    return std::max(xMax - xMin, yMax - yMin);
}

std::vector<double> shadowedShares(const std::vector<PupilShadow>& shadows, const PupilGrid& grid) {
    std::vector<double> shares(grid.cells.size(), 0);
    for (const PupilShadow& shadow : shadows)
        for (size_t begin = 0; begin < grid.cells.size();) {
            const int row = grid.cells[begin].row;
            size_t end = begin;
            while (end < grid.cells.size() && grid.cells[end].row == row) ++end;
            const double y0 = -1 + row * grid.cellSize;
            if (y0 + grid.cellSize > shadow.yMin && y0 < shadow.yMax) shadeRow(shadow, grid, begin, end, y0, shares);
            begin = end;
        }
    for (double& share : shares) share = std::min(share, 1.0);
    return shares;
}

double shadowedFraction(const std::vector<PupilShadow>& shadows, const PupilGrid& grid) {
    const std::vector<double> shares = shadowedShares(shadows, grid);
    double shadowed = 0, total = 0;
    for (size_t k = 0; k < grid.cells.size(); ++k) {
        shadowed += grid.cells[k].weight * shares[k];
        total += grid.cells[k].weight;
    }
    return shadowed / total;
}

bool stoppedBetweenMirrors(const OpticalDesign& design, const std::vector<SurfaceFrame3>& frames,
                           const std::vector<OutlinePolygon>& outlines, const std::vector<SpacePoint>& globalPoints) {
    for (const OutlinePolygon& outline : outlines) {
        const int j = outline.surface;
        const Surface& surface = design.surface(j);
        const SurfaceFrame3& frame = frames[static_cast<size_t>(j - 1)];
        for (int k = 2; k < j; ++k) {
            const auto crossing = crossSurface(surface, frame, globalPoints[static_cast<size_t>(k - 2)],
                                               globalPoints[static_cast<size_t>(k - 1)]);
            if (crossing && crossing->t > 0 && crossing->t < 1 && insideConvex(outline, crossing->x, crossing->y))
                return true;
        }
    }
    return false;
}
