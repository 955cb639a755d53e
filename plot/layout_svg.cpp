/*
 * Writes the layout as SVG text in two stages. First the sections, rays and dimension lines are
 * gathered in length units while one box grows round them; then a single scale maps that box to
 * pixels and the elements are written through it. The box must be complete before the scale is
 * taken, because the mapping and the ends of the incoming rays depend on it. SVG paints later
 * elements over earlier ones, so mirrors cover rays, and dimensions and labels cover mirrors.
 */
#include "plot/layout_svg.h"

#include <algorithm>
#include <cmath>

#include "design/optical_design.h"
#include "plot/layout_drawing.h"

namespace {

constexpr double DRAWING_WIDTH = 900;  // the longest the drawing may be, in SVG pixels
constexpr double DRAWING_HEIGHT = 600;
constexpr double MARGIN = 40;
constexpr double HEADER = 30;
constexpr double FOOTER = 50;  // room for the scale bar and the legend
// The room left round the telescope, as a fraction of its larger extent:
// the incoming beam is drawn across it from the drawing's edge.
constexpr double SURROUND = 0.15;

struct FieldName {
    FieldPoint field;
    const char* name;
};
constexpr FieldName FIELD_NAMES[] = {
    {FieldPoint::Centre, "field centre"}, {FieldPoint::MinusX, "- x field edge"}, {FieldPoint::PlusX, "+ x field edge"}};

// The layout with each mirror's span widened to its outline's, so the section shows the mirror as made.
LayoutGeometry withMirrorSpans(const LayoutGeometry& layout, const std::vector<MirrorSize>& mirrors) {
    LayoutGeometry sized = layout;
    for (const MirrorSize& m : mirrors) {
        // Surfaces count from 1, spans from 0. Surface 0 would wrap to a huge index and fail the
        // range test, and the negated comparison also rejects a NaN half-width; such mirrors keep
        // the layout's span.
        const auto i = static_cast<size_t>(m.surface - 1);
        if (i >= sized.spans.size() || !(m.outline.semiAxisX > 0)) continue;
        sized.spans[i] = {m.outline.centreX - m.outline.semiAxisX, m.outline.centreX + m.outline.semiAxisX};
    }
    return sized;
}

// A separation's dimension line: beside the axis between two vertices.
struct Dimension {
    FoldPoint from, to;
    double length;
};

// Moves p by `by` at right angles to `along`. For a stretch of 100 along +z and by = 70, the point
// x 0, z 0 becomes x 70, z 0; a negative `by` goes the other way. A stretch without length leaves
// p in place instead of dividing by zero.
FoldPoint offsetBeside(FoldPoint p, FoldPoint along, double by) {
    const double norm = std::hypot(along.x, along.z);
    if (!(norm > 0)) return p;
    return {p.x + along.z / norm * by, p.z - along.x / norm * by};
}

// Where the ray from `inside` backwards along -direction leaves the box.
FoldPoint toBoxEdge(FoldPoint inside, FoldPoint direction, const FoldBounds& box) {
    // t is the way back in multiples of direction, and the smallest t belongs to the border met
    // first. From z = 50 with direction.z = -2 and maxZ = 150, t = (50 - 150) / -2 = 50, which
    // ends at z = 150. A zero direction leaves t infinite and a start beyond the border makes it
    // negative; both return the start.
    double t = INFINITY;
    if (direction.z > 0) t = std::min(t, (inside.z - box.minZ) / direction.z);
    if (direction.z < 0) t = std::min(t, (inside.z - box.maxZ) / direction.z);
    if (direction.x > 0) t = std::min(t, (inside.x - box.minX) / direction.x);
    if (direction.x < 0) t = std::min(t, (inside.x - box.maxX) / direction.x);
    if (!std::isfinite(t) || t < 0) return inside;
    return {inside.x - t * direction.x, inside.z - t * direction.z};
}

void include(FoldBounds& bounds, FoldPoint p) {
    // One infinite coordinate would stretch the box without limit and leave no usable scale for
    // the other points.
    if (!isFinite(p)) return;
    bounds.minX = std::min(bounds.minX, p.x);
    bounds.maxX = std::max(bounds.maxX, p.x);
    bounds.minZ = std::min(bounds.minZ, p.z);
    bounds.maxZ = std::max(bounds.maxZ, p.z);
}

}  // namespace

std::string layoutSvg(const OpticalDesign& design, const LayoutGeometry& layout, const std::vector<MirrorSize>& mirrors,
                      const FigureStyle& style) {
    const LayoutGeometry sized = withMirrorSpans(layout, mirrors);
    const std::vector<FoldPolyline> sections = layoutSections(design, sized);
    const size_t count = sections.size();

    // The telescope: the sections, the rays from surface 1 on, and the dimensions beside the axis.
    FoldBounds bounds{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (const FoldPolyline& section : sections)
        for (const FoldPoint& p : section) include(bounds, p);
    // A ray's first point is left out because it is later moved to the edge of this box; counting
    // it would let a distant start shrink the telescope.
    for (const LayoutRay& ray : layout.rays)
        for (size_t k = 1; k < ray.points.size(); ++k) include(bounds, ray.points[k]);
    std::vector<Dimension> dimensions;
    const double besides = 0.7 * design.aperture;
    for (size_t i = 0; i + 1 < layout.frames.size(); ++i) {
        const FoldPoint a = layout.frames[i].origin;
        const FoldPoint b = layout.frames[i + 1].origin;
        const FoldPoint along{b.x - a.x, b.z - a.z};
        const double length = std::hypot(along.x, along.z);
        if (!(length > 0) || !std::isfinite(length)) continue;
        // Alternate sides, so that dimensions of a folded path do not cross.
        const double by = i % 2 == 0 ? besides : -besides;
        dimensions.push_back({offsetBeside(a, along, by), offsetBeside(b, along, by), length});
        include(bounds, dimensions.back().from);
        include(bounds, dimensions.back().to);
    }
    // With no finite point the box is still inside out; a single point at the origin keeps the
    // arithmetic below finite.
    if (bounds.minX > bounds.maxX) bounds = {0, 0, 0, 0};
    // The aperture in the maximum keeps room round a box without extent. Extents of 200 in x and
    // 1000 in z with an aperture of 200 give 150 on each side, so the box becomes 500 by 1300.
    const double surround = SURROUND * std::max({bounds.maxX - bounds.minX, bounds.maxZ - bounds.minZ, design.aperture});
    bounds = {bounds.minX - surround, bounds.maxX + surround, bounds.minZ - surround, bounds.maxZ + surround};

    const double extentZ = bounds.maxZ - bounds.minZ;
    const double extentX = bounds.maxX - bounds.minX;
    double scale = fitScale(bounds, DRAWING_WIDTH, DRAWING_HEIGHT, 1);
    if (!std::isfinite(scale) || !(scale > 0)) scale = 1;
    // At least 420 pixels stay between the margins, so a narrow drawing leaves blank space on its
    // right. In the example above the scale is 900 / 1300 = 0.692, and the height is 346.2 + 80 +
    // 30 + 50, rounded up to 507.
    const double width = std::ceil(std::max(extentZ * scale, 420.0) + 2 * MARGIN);
    const double height = std::ceil(extentX * scale + 2 * MARGIN + HEADER + FOOTER);
    // SVG's y grows downwards, so x is measured from maxX: the top of the box lands at 40 + 30 =
    // 70 pixels.
    const auto at = [&](FoldPoint p) {
        return SvgPoint{MARGIN + (p.z - bounds.minZ) * scale, MARGIN + HEADER + (bounds.maxX - p.x) * scale};
    };
    const auto drawn = [&](const std::vector<FoldPoint>& points) {
        std::vector<SvgPoint> out;
        for (const FoldPoint& p : points)
            if (isFinite(p)) out.push_back(at(p));
        return out;
    };

    SvgDocument svg(width, height, style.designName.empty() ? design.designName + ": layout" : style.designName + ": layout",
                    "layout");
    const std::string name = style.designName.empty() ? design.designName : style.designName;
    svg.heading(name + ": layout to scale");
    svg.rect(MARGIN, MARGIN + HEADER, extentZ * scale, extentX * scale,
             "class=\"drawing-area\" fill=\"none\" stroke=\"#dddddd\" data-scale=\"" + svgNumber(scale * 1000) + "\"");
    for (const LayoutRay& ray : layout.rays) {
        std::vector<FoldPoint> points = ray.points;
        // The incoming beam from the drawing's edge on the side the light comes from.
        if (points.size() >= 2 && isFinite(points[0]) && isFinite(points[1])) {
            const FoldPoint direction{points[1].x - points[0].x, points[1].z - points[0].z};
            // Only the start moves, along the ray's own line, so the incoming beam keeps its
            // slope.
            points[0] = toBoxEdge(points[1], direction, bounds);
        }
        svg.polyline(drawn(points), std::string("class=\"ray\" stroke-width=\"1\" stroke=\"") + fieldColour(ray.field) + "\"");
    }
    for (size_t i = 0; i < count; ++i) {
        const bool focal = i + 1 == count;
        svg.polyline(drawn(sections[i]), focal ? "class=\"focal-surface\" stroke=\"black\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\""
                                               : "class=\"mirror\" stroke=\"black\" stroke-width=\"3\"");
    }
    for (size_t i = 0; i < dimensions.size(); ++i) {
        const Dimension& d = dimensions[i];
        const SvgPoint a = at(d.from);
        const SvgPoint b = at(d.to);
        const double separation = design.surface(static_cast<int>(i) + 1).separation;
        svg.line(a, b, "class=\"dimension\" stroke=\"#555555\" stroke-dasharray=\"2 2\" data-value=\"" +
                           shortNumber(std::fabs(separation)) + "\"");
        for (const SvgPoint end : {a, b}) svg.circle(end, 2, "fill=\"#555555\"");
        svg.text((a.x + b.x) / 2, (a.y + b.y) / 2 - 4, shortNumber(std::fabs(separation)) + " " + style.unit,
                 "class=\"dimension-label\" text-anchor=\"middle\" fill=\"#555555\" data-value=\"" +
                     shortNumber(std::fabs(separation)) + "\"");
    }
    // Each surface's number just beyond the upper end of its section; the focus named.
    for (size_t i = 0; i < count; ++i) {
        const auto& section = sections[i];
        if (section.empty() || !isFinite(section.front()) || !isFinite(section.back())) continue;
        const FoldPoint end = section.front().x > section.back().x ? section.front() : section.back();
        const SvgPoint p = at(end);
        svg.text(p.x, p.y - 8, std::to_string(i + 1), "class=\"surface-number\" text-anchor=\"middle\"");
        if (i + 1 == count) svg.text(p.x, p.y - 22, "focus", "class=\"focus-label\" text-anchor=\"middle\"");
    }
    const double bar = roundLength(extentZ / 5);
    const double barY = height - FOOTER / 2;
    svg.scaleBar(MARGIN, barY, bar * scale, bar, style.unit);
    // The legend starts 30 pixels past the bar, which counts as at least 70 long: a bar of 50
    // pixels gives 40 + 70 + 30 = 140.
    double legendX = MARGIN + std::max(bar * scale, 70.0) + 30;
    for (const FieldName& field : FIELD_NAMES) {
        // legendX moves on only for fields that have a ray, so a missing field leaves no gap.
        if (std::none_of(layout.rays.begin(), layout.rays.end(), [&](const LayoutRay& r) { return r.field == field.field; })) continue;
        svg.text(legendX, barY + 4, field.name, std::string("fill=\"") + fieldColour(field.field) + "\"");
        legendX += 120;
    }
    if (layout.failure)
        svg.text(MARGIN, MARGIN + HEADER - 4, "A ray misses a surface: each ray is drawn as far as it was traced.",
                 "class=\"failure\" fill=\"#c0392b\"");
    return svg.finish();
}
