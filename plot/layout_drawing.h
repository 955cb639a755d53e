#pragma once
// The layout as a drawing: the polylines of the surface sections and the rays
// in the fold plane, their bounds, and their pixels fitted into a screen box.
#include <functional>
#include <vector>

#include "analysis/layout_geometry.h"
#include "plot/pixel_mapping.h"
#include "plot/plot_state.h"

struct OpticalDesign;

using FoldPolyline = std::vector<FoldPoint>;

// The section of every surface, surface 1 first and the focal surface last.
std::vector<FoldPolyline> layoutSections(const OpticalDesign& design, const LayoutGeometry& layout);

// The box around every finite point of the sections and the rays.
struct FoldBounds {
    double minX, maxX, minZ, maxZ;
};
FoldBounds layoutBounds(const std::vector<FoldPolyline>& sections, const LayoutGeometry& layout);

// The largest scale (drawing units per length unit along z, aspect times that
// along x) at which the bounds fit width x height; infinite for bounds of one point.
double fitScale(const FoldBounds& bounds, double width, double height, double aspect);

// A rectangle of pixels, corners included.
struct PixelBox {
    int left, top, right, bottom;
};

// Vertical over horizontal pixels per length unit: the plot scales of the mode
// say how tall a pixel is against its width.
double pixelAspect(const DisplayProfile& profile);

// Hands every pixel of the sections and of the rays, drawn as straight lines
// between their points, to setPixel: z to the right and x up, one length
// scale for both (corrected by the pixel aspect), fitted and centred in the
// box. Allocates nothing.
void drawLayoutPixels(const std::vector<FoldPolyline>& sections, const LayoutGeometry& layout, double aspect,
                      PixelBox box, const std::function<void(PixelPosition)>& setPixel);
