#pragma once
#include <string>
#include <vector>

#include "analysis/layout_geometry.h"
#include "analysis/workshop_figures.h"
#include "plot/svg_document.h"

struct OpticalDesign;

// The layout as an SVG drawing to scale, z to the right and x up: each
// mirror's section (as large as its size in `mirrors` where given, else over
// the drawn rays) and the focal surface, each ray as a polyline in the colour
// of its field point, the incoming beam from the drawing's edge, the surface
// numbers, the separations dimensioned, the focus marked and a scale bar in
// the design's unit.
std::string layoutSvg(const OpticalDesign& design, const LayoutGeometry& layout,
                      const std::vector<MirrorSize>& mirrors = {}, const FigureStyle& style = {});
