/*
 * Draws ray landing points as SVG text, either as one row of boxes, one per field point, or as a
 * grid of field points against focus offsets. Both public functions fix the document's size first,
 * then gather pointers to all their spots, because the scale bar and each box need the common
 * scale before anything is drawn. From there drawSpot maps points to pixels about a box's centre,
 * and the callers add captions below or beside the boxes. The style supplies names, units and the
 * factor to micrometres.
 */
#include "plot/spot_svg.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MARGIN = 20;
constexpr double TOP = 50;         // the heading and the scale bar
// In a box of 170 pixels this puts the farthest point 76.5 from the centre, 8.5 short of the edge,
// which leaves room for the dot's own radius of 1.2.
constexpr double FILL = 0.45;      // the largest spot's reach over a box's side

// The largest distance of a ray or of the Airy ring from its chief ray over the spots.
double largestReach(const std::vector<const SpotFigure*>& spots, std::optional<double> airyRadius) {
    double reach = airyRadius.value_or(0);
    // A NaN distance fails the comparison inside std::max and so leaves the maximum as it was.
    for (const SpotFigure* spot : spots)
        for (const LandingPoint& p : spot->points) reach = std::max(reach, std::hypot(p.x, p.y));
    // The callers divide by this value, so no points, points all on the chief ray, or an infinite
    // distance give 1 instead of a zero or infinite divisor.
    return reach > 0 && std::isfinite(reach) ? reach : 1;
}

// One spot in the box of side `box` at (left, top): the box, the Airy ring, the rays.
void drawSpot(SvgDocument& svg, const SpotFigure& spot, double left, double top, double box, double scale,
              std::optional<double> airyRadius) {
    svg.rect(left, top, box, box, "class=\"spot-box\" fill=\"none\" stroke=\"#999999\"");
    // The centre stands for the chief ray's landing point. For the first box of the spot diagram
    // it is (20 + 85, 50 + 85) = (105, 135).
    const SvgPoint centre{left + box / 2, top + box / 2};
    if (airyRadius) svg.circle(centre, *airyRadius * scale, "class=\"airy\" fill=\"none\" stroke=\"#c0392b\"");
    std::vector<SvgPoint> points;
    // x to the right, y up, as the Plot screen draws them.
    for (const LandingPoint& p : spot.points) points.push_back({centre.x + p.x * scale, centre.y - p.y * scale});
    // The dot radius is in pixels and does not follow the scale. Points that are not finite are
    // dropped by dots().
    svg.dots(points, 1.2, std::string("class=\"ray\" fill=\"") + fieldColour(spot.field) + "\"");
    // Written last so that it lies over the dots and the ring, since SVG paints in document order.
    if (spot.chiefFailure) svg.text(centre.x, centre.y, "chief ray misses a surface", "text-anchor=\"middle\" font-size=\"10\"");
}

// The scale bar under the heading: a round number of micrometres near a third of a box.
void drawScaleBar(SvgDocument& svg, double box, double scale, const FigureStyle& style) {
    // Box pixels divided by the scale give design units, then micrometres. With a reach of 0.001
    // inch and a 170 box the scale is 76500 pixels per inch, a third of the box is about 18.8 µm,
    // and roundLength takes it down to 10 µm.
    const double micrometres = roundLength(box / 3 / scale * style.micrometresPerUnit);
    // The rounded length is turned back into pixels, so the bar agrees with its label: 10 / 25400
    // * 76500 is about 30.1 pixels.
    svg.scaleBar(MARGIN, TOP - 8, micrometres / style.micrometresPerUnit * scale, micrometres, "µm");
}

// The leading space lets the result be appended straight after another attribute. The name goes in
// unescaped, so it must be a plain literal.
std::string valueAttribute(const char* name, double value) {
    return std::string(" data-") + name + "=\"" + shortNumber(value) + "\"";
}

}  // namespace

std::string spotDiagramSvg(const std::vector<SpotFigure>& spots, const std::vector<FieldSpot>& statistics,
                           std::optional<double> airyRadius, const FigureStyle& style) {
    constexpr double BOX = 170;
    constexpr double LABELS = 58;  // the field's label, RMS and RMS/Airy under each box
    // At least one box is counted, so an empty list still gives a figure 210 wide instead of one
    // that shrinks with count - 1 = -1.
    const double count = static_cast<double>(std::max<size_t>(spots.size(), 1));
    SvgDocument svg(2 * MARGIN + count * BOX + (count - 1) * MARGIN, TOP + BOX + LABELS + MARGIN,
                    style.designName + ": spot diagram", "spot-diagram");
    svg.heading(style.designName + ": spot diagram (Airy ring in red)");
    // Pointers let largestReach serve both this flat list and the grid of the other figure without
    // copying points. They stay valid because the caller's vector is not changed here.
    std::vector<const SpotFigure*> all;
    for (const SpotFigure& s : spots) all.push_back(&s);
    const double scale = FILL * BOX / largestReach(all, airyRadius);
    drawScaleBar(svg, BOX, scale, style);
    for (size_t k = 0; k < spots.size(); ++k) {
        const double left = MARGIN + static_cast<double>(k) * (BOX + MARGIN);
        drawSpot(svg, spots[k], left, TOP, BOX, scale, airyRadius);
        const double middle = left + BOX / 2;
        svg.text(middle, TOP + BOX + 16, style.fieldLabel(spots[k].field), "class=\"field-label\" text-anchor=\"middle\"");
        // Matched by field and not by index, so the statistics may come in another order or lack
        // some fields.
        const auto stats = std::find_if(statistics.begin(), statistics.end(),
                                        [&](const FieldSpot& f) { return f.field == spots[k].field; });
        // The box and its field label are already drawn and stay; just the two RMS lines are left
        // out.
        if (stats == statistics.end() || !anyLanded(stats->statistics)) continue;
        const double rms = stats->statistics.rms;
        // The text is in micrometres but data-value keeps the design's unit: an RMS of 0.0002 inch
        // reads "RMS 5.08 µm" with the value 0.0002.
        svg.text(middle, TOP + BOX + 32, "RMS " + shortNumber(rms * style.micrometresPerUnit) + " µm",
                 "class=\"rms\" text-anchor=\"middle\"" + valueAttribute("value", rms));
        if (airyRadius)
            svg.text(middle, TOP + BOX + 48, "RMS/Airy " + shortNumber(rms / *airyRadius),
                     "class=\"rms-over-airy\" text-anchor=\"middle\"" + valueAttribute("value", rms / *airyRadius));
    }
    return svg.finish();
}

std::string throughFocusSvg(const ThroughFocusSpots& spots, std::optional<double> airyRadius, const FigureStyle& style) {
    constexpr double BOX = 120;
    constexpr double ROW_LABEL = 90;
    constexpr double COLUMN_LABEL = 34;
    const double columns = static_cast<double>(spots.offsets.size());
    const double rows = static_cast<double>(spots.rows.size());
    // The gaps here are 10 pixels, not MARGIN. Five offsets and three rows give 40 + 90 + 600 + 40
    // = 770 by 50 + 390 + 34 + 20 = 494.
    SvgDocument svg(2 * MARGIN + ROW_LABEL + columns * BOX + (columns - 1) * 10,
                    TOP + rows * (BOX + 10) + COLUMN_LABEL + MARGIN, style.designName + ": through-focus spots",
                    "through-focus");
    svg.heading(style.designName + ": through focus, in steps of LA'toler = " + shortNumber(spots.step) + " " + style.unit);
    std::vector<const SpotFigure*> all;
    for (const auto& row : spots.rows)
        for (const SpotFigure& s : row) all.push_back(&s);
    const double scale = FILL * BOX / largestReach(all, airyRadius);
    drawScaleBar(svg, BOX, scale, style);
    for (size_t r = 0; r < spots.rows.size(); ++r) {
        const double top = TOP + static_cast<double>(r) * (BOX + 10);
        // The label comes from the row's first spot, so an empty row has none, though it keeps its
        // height.
        if (!spots.rows[r].empty())
            svg.text(MARGIN, top + BOX / 2, style.fieldLabel(spots.rows[r].front().field), "class=\"field-label\"");
        // Spots are placed by their index, so each row must follow the order of spots.offsets for
        // the labels below to belong to their columns.
        for (size_t c = 0; c < spots.rows[r].size(); ++c)
            drawSpot(svg, spots.rows[r][c], MARGIN + ROW_LABEL + static_cast<double>(c) * (BOX + 10), top, BOX, scale,
                     airyRadius);
    }
    const double labelY = TOP + rows * (BOX + 10) + 14;
    for (size_t c = 0; c < spots.offsets.size(); ++c) {
        const double steps = spots.offsets[c] / spots.step;
        // shortNumber writes a minus but no plus, so the plus is added here. With a step of 0.001,
        // an offset of 0.002 reads "+2 LA'toler", while data-value holds 0.002 itself.
        const std::string text = (steps > 0 ? "+" : "") + shortNumber(steps) + " LA'toler";
        svg.text(MARGIN + ROW_LABEL + static_cast<double>(c) * (BOX + 10) + BOX / 2, labelY, text,
                 "class=\"focus-offset\" text-anchor=\"middle\"" + valueAttribute("value", spots.offsets[c]));
    }
    svg.text(MARGIN + ROW_LABEL, labelY + 16, "focus offset along the light, away from the last mirror positive",
             "font-size=\"10\"");
    return svg.finish();
}
