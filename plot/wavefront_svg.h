#pragma once
// The wavefront's figures as SVG: the wavefront error over the pupil with a
// colour bar, the point-spread function on a logarithmic scale, the MTF
// against the diffraction limit, and the encircled energy; one panel or one
// curve per field point.
#include <string>

#include "analysis/wavefront.h"
#include "plot/svg_document.h"

std::string opdMapSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style);
std::string psfSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style);
std::string mtfSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style);
std::string encircledEnergySvg(const WavefrontAnalysis& wavefront, double airyRadius, const FigureStyle& style);
