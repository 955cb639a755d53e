#pragma once
// The spot diagram and the through-focus spots as SVG figures: each spot in
// a box of its own about its chief ray, with the Airy ring and a scale bar.
// Every spot of a figure is drawn at one scale: the largest distance of any
// ray or of the Airy ring from its spot's chief ray takes 90 % of half a box,
// so no spot leaves its box and spots compare at a glance.
#include <optional>
#include <string>
#include <vector>

#include "analysis/spot_analysis.h"
#include "analysis/spot_figures.h"
#include "plot/svg_document.h"

// `statistics` holds the dense spot sizes of the same field points (the
// report's), `airyRadius` the ring's radius when there is one.
std::string spotDiagramSvg(const std::vector<SpotFigure>& spots, const std::vector<FieldSpot>& statistics,
                           std::optional<double> airyRadius, const FigureStyle& style);
std::string throughFocusSvg(const ThroughFocusSpots& spots, std::optional<double> airyRadius, const FigureStyle& style);
