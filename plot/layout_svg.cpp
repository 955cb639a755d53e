#include "plot/layout_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "design/optical_design.h"
#include "plot/layout_drawing.h"
#include "platform/cp437.h"

namespace {

constexpr double DRAWING_WIDTH = 900;  // the longest the drawing may be, in SVG pixels
constexpr double DRAWING_HEIGHT = 600;
constexpr double MARGIN = 40;
constexpr double FOOTER = 50;  // room for the scale bar and the legend

struct FieldStyle {
    FieldPoint field;
    const char* name;
    const char* colour;
};

constexpr FieldStyle FIELD_STYLES[] = {
    {FieldPoint::Centre, "field centre", "#1f4e9c"},
    {FieldPoint::MinusX, "- x field edge", "#c0392b"},
    {FieldPoint::PlusX, "+ x field edge", "#1e8449"},
};

const FieldStyle& styleOf(FieldPoint field) {
    for (const FieldStyle& style : FIELD_STYLES)
        if (style.field == field) return style;
    return FIELD_STYLES[0];
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A name as SVG text: printable UTF-8, which holds none of the control
// characters that XML does not allow, with XML's special characters escaped.
std::string escaped(const std::string& name) {
    std::string out;
    for (const char c : printableUtf8Name(name)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A round length near a fifth of the drawing: 1, 2 or 5 times a power of ten.
double scaleBarLength(double extent) {
    if (!(extent > 0) || !std::isfinite(extent)) return 1;
    const double target = extent / 5;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= target) return step * power;
    return power;
}

}  // namespace

std::string layoutSvg(const OpticalDesign& design, const LayoutGeometry& layout) {
    const auto sections = layoutSections(design, layout);
    const FoldBounds bounds = layoutBounds(sections, layout);
    const double extentZ = bounds.maxZ - bounds.minZ;
    const double extentX = bounds.maxX - bounds.minX;
    double scale = fitScale(bounds, DRAWING_WIDTH, DRAWING_HEIGHT, 1);
    if (!std::isfinite(scale)) scale = 1;
    const double width = std::ceil(extentZ * scale + 2 * MARGIN);
    const double height = std::ceil(extentX * scale + 2 * MARGIN + FOOTER);
    auto svgX = [&](FoldPoint p) { return number(MARGIN + (p.z - bounds.minZ) * scale); };
    auto svgY = [&](FoldPoint p) { return number(MARGIN + (bounds.maxX - p.x) * scale); };

    std::string svg;
    // The finite points of a line, x and y split by `separator`, each after
    // `lead` and the first after `firstLead`. Appended piece by piece: gcc 12
    // takes a chain that starts with a literal for an overlapping copy (-Wrestrict).
    auto appendPoints = [&](const std::vector<FoldPoint>& points, const char* firstLead, const char* lead, char separator) {
        bool first = true;
        for (const FoldPoint& p : points) {
            if (!isFinite(p)) continue;
            svg += first ? firstLead : lead;
            svg += svgX(p);
            svg += separator;
            svg += svgY(p);
            first = false;
        }
    };

    svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    svg += "<title>" + escaped(design.designName) + ": layout</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const LayoutRay& ray : layout.rays) {
        svg += "<polyline class=\"ray\" stroke=\"" + std::string(styleOf(ray.field).colour) + "\" stroke-width=\"1\" points=\"";
        appendPoints(ray.points, "", " ", ',');
        svg += "\"/>\n";
    }
    const size_t count = sections.size();
    for (size_t i = 0; i < count; ++i) {
        const bool focal = i + 1 == count;
        svg += focal ? "<path class=\"focal-surface\" stroke=\"black\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\" d=\""
                     : "<path class=\"mirror\" stroke=\"black\" stroke-width=\"3\" d=\"";
        appendPoints(sections[i], "M ", " L ", ' ');
        svg += "\"/>\n";
    }
    svg += "</g>\n";
    svg += "<g font-family=\"sans-serif\" font-size=\"13\" fill=\"black\">\n";
    // Each surface's number just beyond the upper end of its section.
    for (size_t i = 0; i < count; ++i) {
        const auto& section = sections[i];
        if (section.empty() || !isFinite(section.front()) || !isFinite(section.back())) continue;
        const FoldPoint end = section.front().x > section.back().x ? section.front() : section.back();
        svg += "<text class=\"surface-number\" x=\"" + svgX(end) + "\" y=\"" + number(MARGIN + (bounds.maxX - end.x) * scale - 8) +
               "\" text-anchor=\"middle\">" + std::to_string(i + 1) + "</text>\n";
    }
    const double bar = scaleBarLength(extentZ);
    const double barY = height - FOOTER / 2;
    svg += "<line class=\"scale-bar\" x1=\"" + number(MARGIN) + "\" y1=\"" + number(barY) + "\" x2=\"" +
           number(MARGIN + bar * scale) + "\" y2=\"" + number(barY) + "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    char barLabel[64];
    std::snprintf(barLabel, sizeof barLabel, "%g design units", bar);
    svg += "<text x=\"" + number(MARGIN) + "\" y=\"" + number(barY - 6) + "\">" + barLabel + "</text>\n";
    double legendX = MARGIN + bar * scale + 40;
    for (const FieldStyle& style : FIELD_STYLES) {
        if (std::none_of(layout.rays.begin(), layout.rays.end(), [&](const LayoutRay& r) { return r.field == style.field; })) continue;
        svg += "<text x=\"" + number(legendX) + "\" y=\"" + number(barY + 4) + "\" fill=\"" + style.colour + "\">" + style.name + "</text>\n";
        legendX += 130;
    }
    if (layout.failure)
        svg += "<text class=\"failure\" x=\"" + number(MARGIN) + "\" y=\"" + number(MARGIN / 2) +
               "\" fill=\"#c0392b\">A ray misses a surface: each ray is drawn as far as it was traced.</text>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}
