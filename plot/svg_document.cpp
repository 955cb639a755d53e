/*
 * Writes SVG by appending elements to one string. The constructor puts in the opening tag, the
 * title and a white background, each drawing call adds its elements, and finish() returns the text
 * with the closing tag. Elements are painted in the order of the calls, so later ones cover
 * earlier ones. Displayed text goes through svgEscaped, but attribute strings are inserted as
 * given and must already be valid markup. Coordinates are rounded by svgNumber and displayed
 * values by shortNumber, while axes and scaleBar are built from the simpler shapes.
 */
#include "plot/svg_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

std::string svgEscaped(std::string_view text) {
    std::string out;
    // Printable UTF-8 holds none of the control characters that XML does not allow.
    for (const char c : printableUtf8Name(std::string(text))) {
        // Working byte by byte is sound for UTF-8: the bytes of a multi-byte character are all
        // 0x80 or above, so none can match these five ASCII characters.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string svgNumber(double value) {
    char text[32];
    // A value that is not finite would print as a word such as "nan", which is no SVG coordinate.
    // That is why dots and polyline filter their points before they come here.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string shortNumber(double value) {
    char text[32];
    // Negative zero compares equal to 0 and is replaced, so "-0" is not printed. Large values turn
    // to exponents: 12345.6 gives "1.235e+04".
    std::snprintf(text, sizeof text, "%.4g", value == 0 ? 0.0 : value);
    return text;
}

double roundLength(double target) {
    // The negated comparison also catches NaN, which would pass a plain target <= 0 test.
    if (!(target > 0) || !std::isfinite(target)) return 1;
    // The power of ten at or below the target. For 73 it is 10, and the loop stops at 5 * 10 = 50;
    // for 18.8 both 50 and 20 are too large and 10 remains.
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    // The steps must run from large to small, because the first one that fits is returned.
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= target) return step * power;
    // Reached when rounding in log10 or pow leaves the power a hair above the target, so that not
    // even step 1 passes.
    return power;
}

const char* fieldColour(FieldPoint field) {
    switch (field) {
        case FieldPoint::Centre: return "#1f4e9c";
        case FieldPoint::MinusX: return "#c0392b";
        case FieldPoint::PlusX: return "#1e8449";
        case FieldPoint::Y: return "#8e44ad";
        case FieldPoint::MirroredY: return "#d35400";
    }
    // Serves a value outside the named enumerators, with the same colour as Centre.
    return "#1f4e9c";
}

SvgDocument::SvgDocument(double width, double height, std::string_view title, std::string_view figure)
    : width_(width), height_(height) {
    // The figure's class goes in unescaped, unlike the title. The viewBox repeats the width and
    // height, so one drawing unit is one pixel at the natural size.
    svg_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"figure ";
    svg_ += figure;
    svg_ += "\" width=\"" + svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " +
            svgNumber(width) + " " + svgNumber(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg_ += "<title>" + svgEscaped(title) + "</title>\n";
    // Has to come before all other shapes, or it would cover them.
    svg_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

void SvgDocument::heading(std::string_view text) {
    // Smaller for a long name, so the line keeps within the figure: a
    // character is taken at 0.6 of the font's size, as wide as most are.
    const double characters = static_cast<double>(printableUtf8Name(std::string(text)).size());
    // In a figure 210 wide, 35 characters give 0.9 * 210 / (0.6 * 35) = 9, while short headings
    // stop at 14. The inner maximum avoids a division by zero for empty text.
    const double size = std::min(14.0, 0.9 * width_ / (0.6 * std::max(characters, 1.0)));
    // The parameter hides the method of the same name, hence this->.
    this->text(width_ / 2, 18, text,
               "class=\"heading\" text-anchor=\"middle\" font-size=\"" + svgNumber(size) + "\" font-weight=\"bold\"");
}

// In SVG, y is the baseline of the text, not its top, so callers add room for the letters' height.
void SvgDocument::text(double x, double y, std::string_view text, std::string_view attributes) {
    svg_ += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"";
    if (!attributes.empty()) svg_ += " " + std::string(attributes);
    svg_ += ">" + svgEscaped(text) + "</text>\n";
}

void SvgDocument::line(SvgPoint a, SvgPoint b, std::string_view attributes) {
    svg_ += "<line x1=\"" + svgNumber(a.x) + "\" y1=\"" + svgNumber(a.y) + "\" x2=\"" + svgNumber(b.x) + "\" y2=\"" +
            svgNumber(b.y) + "\" " + std::string(attributes) + "/>\n";
}

void SvgDocument::circle(SvgPoint centre, double radius, std::string_view attributes) {
    svg_ += "<circle cx=\"" + svgNumber(centre.x) + "\" cy=\"" + svgNumber(centre.y) + "\" r=\"" + svgNumber(radius) +
            "\" " + std::string(attributes) + "/>\n";
}

void SvgDocument::ellipse(SvgPoint centre, double rx, double ry, std::string_view attributes) {
    svg_ += "<ellipse cx=\"" + svgNumber(centre.x) + "\" cy=\"" + svgNumber(centre.y) + "\" rx=\"" + svgNumber(rx) +
            "\" ry=\"" + svgNumber(ry) + "\" " + std::string(attributes) + "/>\n";
}

void SvgDocument::rect(double x, double y, double w, double h, std::string_view attributes) {
    svg_ += "<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) + "\" height=\"" +
            svgNumber(h) + "\" " + std::string(attributes) + "/>\n";
}

void SvgDocument::polyline(const std::vector<SvgPoint>& points, std::string_view attributes) {
    std::string list;
    int count = 0;
    for (const SvgPoint& p : points) {
        // A dropped point leaves no gap: its neighbours on both sides are joined by a straight
        // segment.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // The count also tells whether a separator is due, so it must rise only for points that
        // are written.
        if (count++ > 0) list += ' ';
        list += svgNumber(p.x);
        list += ',';
        list += svgNumber(p.y);
    }
    if (count < 2) return;
    svg_ += "<polyline fill=\"none\" points=\"" + list + "\" " + std::string(attributes) + "/>\n";
}

void SvgDocument::dots(const std::vector<SvgPoint>& points, double radius, std::string_view attributes) {
    for (const SvgPoint& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) circle(p, radius, attributes);
}

// The drawn length and the labelled length are separate arguments and are not checked against each
// other; the caller must derive both from one scale.
void SvgDocument::scaleBar(double x, double y, double pixels, double length, std::string_view unit) {
    svg_ += "<line class=\"scale-bar\" data-value=\"" + shortNumber(length) + "\" x1=\"" + svgNumber(x) + "\" y1=\"" +
            svgNumber(y) + "\" x2=\"" + svgNumber(x + pixels) + "\" y2=\"" + svgNumber(y) +
            "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    line({x, y - 4}, {x, y + 4}, "stroke=\"black\"");
    line({x + pixels, y - 4}, {x + pixels, y + 4}, "stroke=\"black\"");
    text(x, y - 6, shortNumber(length) + " " + std::string(unit),
         "class=\"scale-bar-label\" data-value=\"" + shortNumber(length) + "\"");
}

namespace {

// Round tick values from min to max, about five of them.
std::vector<double> ticks(double min, double max) {
    std::vector<double> values;
    // The step is between 2/5 of a quarter of the range and the whole quarter, so the range holds
    // from 4 to under 10 steps. From 0 to 1, 0.25 goes down to 0.2 and gives six ticks.
    const double step = roundLength((max - min) / 4);
    // An empty, reversed or NaN range gives no ticks.
    if (!(max > min) || !std::isfinite(step)) return values;
    // The slack of a billionth of a step keeps a tick at either end that rounding has pushed just
    // outside. Repeated addition can also miss zero by a trace, so such a value is stored as
    // exactly 0, which axes() relies on when it compares with 0.
    for (double v = std::ceil(min / step - 1e-9) * step; v <= max + step * 1e-9; v += step)
        values.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    return values;
}

}  // namespace

void SvgDocument::axes(const PlotArea& area) {
    rect(area.left, area.top, area.width, area.height, "class=\"plot-frame\" fill=\"none\" stroke=\"black\"");
    const double bottom = area.top + area.height;
    for (const double v : ticks(area.x.min, area.x.max)) {
        const double x = area.toX(v);
        line({x, bottom}, {x, bottom + 4}, "stroke=\"black\"");
        // The zero of x keeps its tick mark but gets no number when the y range runs through zero.
        if (v == 0 && area.y.min < 0 && area.y.max > 0) continue;
        text(x, bottom + 16, shortNumber(v),
             "class=\"axis-number\" data-axis=\"x\" data-value=\"" + shortNumber(v) + "\" text-anchor=\"middle\" font-size=\"10\"");
    }
    for (const double v : ticks(area.y.min, area.y.max)) {
        const double y = area.toY(v);
        line({area.left - 4, y}, {area.left, y}, "stroke=\"black\"");
        // The baseline is set 3 pixels below the tick so that the 10-pixel digits sit about level
        // with it.
        text(area.left - 6, y + 3, shortNumber(v),
             "class=\"axis-number\" data-axis=\"y\" data-value=\"" + shortNumber(v) + "\" text-anchor=\"end\" font-size=\"10\"");
    }
    // Strict comparisons leave out a zero on the edge, where the frame already runs. They also
    // ensure max > min, so toX does not divide by zero.
    if (area.x.min < 0 && area.x.max > 0)
        line({area.toX(0), area.top}, {area.toX(0), bottom}, "stroke=\"#bbbbbb\"");
    if (area.y.min < 0 && area.y.max > 0)
        line({area.left, area.toY(0)}, {area.left + area.width, area.toY(0)}, "stroke=\"#bbbbbb\"");
    text(area.left + area.width / 2, bottom + 30, area.x.label, "class=\"axis-label\" text-anchor=\"middle\"");
    // The rotation's centre must equal the position passed to text() below, or the label would
    // swing away from the axis instead of turning in place.
    const std::string yLabel = "class=\"axis-label\" text-anchor=\"middle\" transform=\"rotate(-90 " +
                               svgNumber(area.left - 38) + " " + svgNumber(area.top + area.height / 2) + ")\"";
    text(area.left - 38, area.top + area.height / 2, area.y.label, yLabel);
}

// The stored text is not changed, so a second call returns the same document.
std::string SvgDocument::finish() { return svg_ + "</svg>\n"; }
