#pragma once
#include <string>

#include "analysis/layout_geometry.h"

struct OpticalDesign;

// The layout as a plain SVG drawing, z to the right and x up at one scale:
// each mirror's section and the focal surface as paths, each ray as a
// polyline in the colour of its field point, the surface numbers beside the
// sections and a scale bar in design units.
std::string layoutSvg(const OpticalDesign& design, const LayoutGeometry& layout);
