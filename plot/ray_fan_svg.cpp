/*
 * Draws two plots for each ray fan, with the fans stacked in rows. The vertical range is found
 * over all the fans before any plot is drawn, so curves can be compared by eye between rows and
 * sides. A PlotArea then carries the position and ranges of each plot, serving both its axes and
 * the conversion of its points.
 */
#include "plot/ray_fan_svg.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PLOT_WIDTH = 280;
constexpr double PLOT_HEIGHT = 130;
constexpr double LEFT = 150;  // the field's label and the vertical axis
constexpr double GAP = 80;
constexpr double ROW = PLOT_HEIGHT + 56;
constexpr double TOP = 40;

// The vertical half-range: a little more than the largest aberration, never zero.
double halfRange(const std::vector<RayFan>& fans, double micrometresPerUnit) {
    double largest = 0;
    for (const RayFan& fan : fans)
        for (const auto* values : {&fan.tangential, &fan.sagittal})
            for (const double v : *values)
                if (std::isfinite(v)) largest = std::max(largest, std::fabs(v) * micrometresPerUnit);
    // A largest aberration of 20 µm gives an axis from -22 to 22. When all values are zero or none
    // is finite, 1 avoids an axis of no height.
    return largest > 0 ? largest * 1.1 : 1;
}

}  // namespace

std::string rayFanSvg(const std::vector<RayFan>& fans, const FigureStyle& style) {
    // An empty list still gets the height of one row. Three fans need 40 + 3 * 186 + 10 = 608
    // pixels.
    const double rows = static_cast<double>(std::max<size_t>(fans.size(), 1));
    SvgDocument svg(LEFT + 2 * PLOT_WIDTH + GAP + 20, TOP + rows * ROW + 10, style.designName + ": ray fans", "ray-fans");
    svg.heading(style.designName + ": ray fans, transverse aberration from the chief ray");
    const double range = halfRange(fans, style.micrometresPerUnit);
    for (size_t r = 0; r < fans.size(); ++r) {
        const RayFan& fan = fans[r];
        const double top = TOP + static_cast<double>(r) * ROW + 10;
        svg.text(10, top + PLOT_HEIGHT / 2, style.fieldLabel(fan.field), "class=\"field-label\"");
        const char* names[] = {"tangential", "sagittal"};
        const std::vector<double>* values[] = {&fan.tangential, &fan.sagittal};
        for (int side = 0; side < 2; ++side) {
            // The sagittal plot starts at 150 + 280 + 80 = 510 pixels.
            const PlotArea area{LEFT + side * (PLOT_WIDTH + GAP), top, PLOT_WIDTH, PLOT_HEIGHT,
                                {-1, 1, std::string(names[side]) + " pupil coordinate (rim = 1)"},
                                {-range, range, "µm"}};
            svg.axes(area);
            if (fan.chiefFailure) {
                svg.text(area.left + PLOT_WIDTH / 2, top + PLOT_HEIGHT / 2, "chief ray misses a surface",
                         "text-anchor=\"middle\"");
                // The empty axes stay with the message on them, so the row keeps its place in the
                // figure.
                continue;
            }
            std::vector<SvgPoint> points;
            // Both value lists must be at least as long as pupil, since the indexing is unchecked.
            for (size_t k = 0; k < fan.pupil.size(); ++k)
                points.push_back({area.toX(fan.pupil[k]), area.toY((*values[side])[k] * style.micrometresPerUnit)});
            svg.polyline(points, std::string("class=\"fan\" stroke-width=\"1.5\" stroke=\"") + fieldColour(fan.field) + "\"");
        }
    }
    return svg.finish();
}
