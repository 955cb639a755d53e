#pragma once
// The one writer of the report's SVG figures: a document of a fixed size
// with its title, text that is always text (escaped, printable UTF-8), the
// basic shapes, axes with numbered ticks and a scale bar. Every number it
// draws on an axis or a bar carries its value in a data-value attribute, so
// that a reader can compare it with the report's own.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trace/ray_trace.h"

// A name or any text as XML character data or an attribute value.
std::string svgEscaped(std::string_view text);
// A coordinate, to a hundredth of an SVG pixel.
std::string svgNumber(double value);
// A value as a person reads it: up to four significant digits.
std::string shortNumber(double value);
// A round length not above `target`: 1, 2 or 5 times a power of ten; 1 for
// a target that is not positive and finite.
double roundLength(double target);

// What every figure of a design shows alike: the design's name, the unit of
// its lengths, the factor to micrometres, each field point's label and colour.
struct FigureStyle {
    std::string designName;
    std::string unit = "inch";
    double micrometresPerUnit = 25400;
    std::function<std::string(FieldPoint)> fieldLabel;
};
const char* fieldColour(FieldPoint field);

struct SvgPoint {
    double x, y;
};

// A linear axis from `min` to `max` with its label (its unit included).
struct Axis {
    double min, max;
    std::string label;
};

// A plot box on the page and the values at its edges.
struct PlotArea {
    double left, top, width, height;
    Axis x, y;
    double toX(double value) const { return left + (value - x.min) / (x.max - x.min) * width; }
    double toY(double value) const { return top + height - (value - y.min) / (y.max - y.min) * height; }
};

class SvgDocument {
public:
    // `figure` names the figure's class, for readers and tests.
    SvgDocument(double width, double height, std::string_view title, std::string_view figure);
    double width() const { return width_; }
    double height() const { return height_; }

    // The figure's title, centred on its top line.
    void heading(std::string_view text);
    // `attributes` are the program's own (fill, class ...), never a name.
    void text(double x, double y, std::string_view text, std::string_view attributes = {});
    void line(SvgPoint a, SvgPoint b, std::string_view attributes);
    void circle(SvgPoint centre, double radius, std::string_view attributes);
    void ellipse(SvgPoint centre, double rx, double ry, std::string_view attributes);
    void rect(double x, double y, double w, double h, std::string_view attributes);
    // The finite points; nothing when fewer than two are.
    void polyline(const std::vector<SvgPoint>& points, std::string_view attributes);
    // A dot of each point.
    void dots(const std::vector<SvgPoint>& points, double radius, std::string_view attributes);
    // A bar `pixels` long from (x, y) to the right, labelled with its length and unit above.
    void scaleBar(double x, double y, double pixels, double length, std::string_view unit);
    // The frame of the area, ticks at round values numbered along both
    // axes, the axes' labels, and a grid line at zero where it falls inside.
    void axes(const PlotArea& area);
    std::string finish();

private:
    double width_, height_;
    std::string svg_;
};
