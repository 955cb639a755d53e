#pragma once
// The mirrors' footprints as an SVG figure: a panel per mirror in its own
// frame, the mirror's outline as made, its vertex, the rim of each field
// point's footprint, and the offset of the outline's centre from the vertex.
#include <string>
#include <vector>

#include "analysis/field_footprints.h"
#include "analysis/workshop_figures.h"
#include "plot/svg_document.h"

std::string footprintSvg(const std::vector<FieldFootprint>& footprints, const std::vector<MirrorSize>& mirrors,
                         const FigureStyle& style);
