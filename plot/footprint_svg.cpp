/*
 * Draws the mirrors side by side, one panel each, with the outline first and the field rims and
 * vertex cross over it. Rims are matched to mirrors by index, so f.rims[m] must belong to
 * mirrors[m]. Each panel has its own scale, so sizes can't be compared by eye between panels.
 */
#include "plot/footprint_svg.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PANEL = 230;
constexpr double LEFT = 60;   // room for the vertical axis
// One panel takes 230 + 60 + 20 = 310 units, so two mirrors make a figure 630 wide with the
// closing margin of 10.
constexpr double STEP = PANEL + LEFT + 20;
constexpr double TOP = 40;
constexpr double BELOW = 70;  // the horizontal axis and the offset

}  // namespace

std::string footprintSvg(const std::vector<FieldFootprint>& footprints, const std::vector<MirrorSize>& mirrors,
                         const FigureStyle& style) {
    // Without mirrors, the width of one panel still leaves room for the heading.
    const double count = static_cast<double>(std::max<size_t>(mirrors.size(), 1));
    SvgDocument svg(count * STEP + 10, TOP + PANEL + BELOW, style.designName + ": footprints", "footprints");
    svg.heading(style.designName + ": footprints on the mirrors, outline as made");
    for (size_t m = 0; m < mirrors.size(); ++m) {
        const MirrorSize& mirror = mirrors[m];
        const MirrorOutline& outline = mirror.outline;
        // A square area about the outline's centre, one scale both ways, holding the outline and the vertex.
        double half = std::max({outline.semiAxisX, outline.semiAxisY, std::fabs(outline.centreX), std::fabs(outline.centreY)});
        // Points that are not finite are passed over, since a single infinite one would spoil the
        // scale of the panel.
        for (const FieldFootprint& f : footprints)
            if (m < f.rims.size())
                for (const LandingPoint& p : f.rims[m])
                    if (std::isfinite(p.x) && std::isfinite(p.y))
                        half = std::max({half, std::fabs(p.x - outline.centreX), std::fabs(p.y - outline.centreY)});
        // A margin of 15 per cent keeps the outline off the frame: 10 becomes 11.5. The fallback
        // of 1 keeps the division for the scale finite.
        half = half > 0 && std::isfinite(half) ? half * 1.15 : 1;
        const PlotArea area{LEFT + static_cast<double>(m) * STEP, TOP, PANEL, PANEL,
                            {outline.centreX - half, outline.centreX + half, "x (" + style.unit + ")"},
                            {outline.centreY - half, outline.centreY + half, "y (" + style.unit + ")"}};
        svg.axes(area);
        // The radii are lengths, not positions, so they take this factor instead of toX and toY:
        // 230 / 23 gives 10 per length unit when half is 11.5.
        const double scale = PANEL / (2 * half);
        svg.ellipse({area.toX(outline.centreX), area.toY(outline.centreY)}, outline.semiAxisX * scale,
                    outline.semiAxisY * scale, "class=\"outline\" fill=\"#f0f0f0\" stroke=\"black\" stroke-width=\"1.5\"");
        for (const FieldFootprint& f : footprints) {
            if (m >= f.rims.size()) continue;
            std::vector<SvgPoint> rim;
            for (const LandingPoint& p : f.rims[m]) rim.push_back({area.toX(p.x), area.toY(p.y)});
            // A polyline does not close itself, so the first point is repeated at the end.
            if (!rim.empty()) rim.push_back(rim.front());
            svg.polyline(rim, std::string("class=\"field-footprint\" stroke=\"") + fieldColour(f.field) + "\"");
        }
        const SvgPoint vertex{area.toX(0), area.toY(0)};
        svg.line({vertex.x - 5, vertex.y}, {vertex.x + 5, vertex.y}, "class=\"vertex\" stroke=\"black\"");
        svg.line({vertex.x, vertex.y - 5}, {vertex.x, vertex.y + 5}, "class=\"vertex\" stroke=\"black\"");
        svg.text(area.left, TOP - 6, "surface " + std::to_string(mirror.surface), "class=\"surface-number\" font-weight=\"bold\"");
        svg.text(area.left, TOP + PANEL + 50, "centre offset " + shortNumber(mirror.offset) + " " + style.unit,
                 "class=\"offset\" data-value=\"" + shortNumber(mirror.offset) + "\"");
        svg.text(area.left, TOP + PANEL + 64, "+ vertex; each field point in its colour", "font-size=\"10\"");
    }
    return svg.finish();
}
