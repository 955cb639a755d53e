#pragma once
// The ray fans as an SVG figure: a row per field point, the tangential fan
// on the left and the sagittal on the right, transverse aberration in
// micrometres against the pupil coordinate, every plot at one vertical scale.
#include <string>
#include <vector>

#include "analysis/ray_fans.h"
#include "plot/svg_document.h"

std::string rayFanSvg(const std::vector<RayFan>& fans, const FigureStyle& style);
