#pragma once
// The design sheet: every figure of a design as its own SVG, and one
// self-contained HTML page (inline SVG and CSS, no script, nothing fetched)
// with the design, the residual table, the workshop figures and the figures.
#include <string>
#include <vector>

struct DesignReport;

struct SheetFigure {
    std::string name;  // the file's stem when written on its own: "spots", "layout" ...
    std::string svg;   // without an XML declaration, ready to stand inline
};

// The figures the design gives: those of an analysis that could not be made are left out.
std::vector<SheetFigure> designSheetFigures(const DesignReport& report);

std::string designSheetHtml(const DesignReport& report, const std::vector<SheetFigure>& figures);

// The layout alone, as --layout writes it.
SheetFigure layoutFigure(const DesignReport& report);

// The names of every figure the sheet may hold, in its order.
inline constexpr const char* SHEET_FIGURE_NAMES[] = {"spots", "through_focus", "ray_fans", "layout", "footprints",
                                                     "wavefront", "psf", "mtf", "encircled_energy"};

// A figure as a file of its own: the XML declaration, then the drawing.
std::string standaloneSvg(const SheetFigure& figure);
