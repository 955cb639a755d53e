/*
 * Turns the sections and ray paths of a folded layout into pixels inside a box, with z running
 * across and x upwards. The list from layoutSections is passed on to layoutBounds and
 * drawLayoutPixels. Drawing measures the bounds, fits one scale to them, then walks each polyline
 * and hands its pixels to setPixel.
 */
#include "plot/layout_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Measuring and drawing both go through here, so they cover the same lines; rays come last and
// land over the sections.
template <typename Visit>
void forEachPolyline(const std::vector<FoldPolyline>& sections, const LayoutGeometry& layout, Visit visit) {
    for (const FoldPolyline& section : sections) visit(section);
    for (const LayoutRay& ray : layout.rays) visit(ray.points);
}

// The pixels of the line from a to b, both ends included.
void drawLine(PixelPosition a, PixelPosition b, const std::function<void(PixelPosition)>& setPixel) {
    const int64_t dx = std::llabs(b.column - a.column);
    // Kept negative so that one error term serves both axes. From (0,0) to (3,1) the error starts
    // at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int64_t dy = -std::llabs(b.row - a.row);
    const int64_t stepX = a.column < b.column ? 1 : -1;
    const int64_t stepY = a.row < b.row ? 1 : -1;
    int64_t error = dx + dy;
    for (;;) {
        setPixel(a);
        if (a.column == b.column && a.row == b.row) return;
        // Taken once, so that the row test does not see the column step's change to error.
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            a.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            a.row += stepY;
        }
    }
}

}  // namespace

std::vector<FoldPolyline> layoutSections(const OpticalDesign& design, const LayoutGeometry& layout) {
    std::vector<FoldPolyline> sections;
    // Surface numbers start at 1, hence the loop from 1 to the size inclusive.
    for (size_t i = 1; i <= layout.frames.size(); ++i) sections.push_back(sectionPoints(design, layout, static_cast<int>(i)));
    return sections;
}

FoldBounds layoutBounds(const std::vector<FoldPolyline>& sections, const LayoutGeometry& layout) {
    // Inverted limits let the first finite point set all four; if they are still inverted at the
    // end, there was none.
    FoldBounds bounds{INFINITY, -INFINITY, INFINITY, -INFINITY};
    forEachPolyline(sections, layout, [&](const FoldPolyline& line) {
        for (const FoldPoint& p : line) {
            if (!isFinite(p)) continue;
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.minZ = std::min(bounds.minZ, p.z);
            bounds.maxZ = std::max(bounds.maxZ, p.z);
        }
    });
    if (bounds.minX > bounds.maxX) bounds = {0, 0, 0, 0};
    return bounds;
}

double fitScale(const FoldBounds& bounds, double width, double height, double aspect) {
    const double extentZ = bounds.maxZ - bounds.minZ;
    const double extentX = (bounds.maxX - bounds.minX) * aspect;
    // An extent of zero sets no limit, and two of them give infinity, which the caller must
    // handle. Width 600 over 100 gives 6, height 300 over 50 gives 6 as well; the smaller always
    // wins.
    return std::min(extentZ > 0 ? width / extentZ : INFINITY, extentX > 0 ? height / extentX : INFINITY);
}

double pixelAspect(const DisplayProfile& profile) {
    return static_cast<double>(profile.plotScaleY) / static_cast<double>(profile.plotScaleX);
}

void drawLayoutPixels(const std::vector<FoldPolyline>& sections, const LayoutGeometry& layout, double aspect,
                      PixelBox box, const std::function<void(PixelPosition)>& setPixel) {
    const FoldBounds bounds = layoutBounds(sections, layout);
    // One pixel to spare on each side for the floor of the offsets.
    const double width = box.right - box.left - 2;
    const double height = box.bottom - box.top - 2;
    // Horizontal pixels per length unit; a drawing of one point sits in the middle.
    double scale = fitScale(bounds, width, height, aspect);
    // Infinity times a zero offset would be NaN; a scale of 0 puts the point on the centre pixel.
    if (!std::isfinite(scale)) scale = 0;
    const double middleZ = (bounds.minZ + bounds.maxZ) / 2;
    const double middleX = (bounds.minX + bounds.maxX) / 2;
    const int64_t centreColumn = box.left + (box.right - box.left) / 2;
    const int64_t centreRow = box.top + (box.bottom - box.top) / 2;
    auto toPixel = [&](FoldPoint p) {
        // Rows grow downwards, so x is negated; the aspect corrects for pixels that are not
        // square.
        return PixelPosition{centreColumn + pixelOffset((p.z - middleZ) * scale),
                             centreRow + pixelOffset(-((p.x - middleX) * scale * aspect))};
    };
    auto inBox = [&](PixelPosition p) {
        return p.column >= box.left && p.column <= box.right && p.row >= box.top && p.row <= box.bottom;
    };
    forEachPolyline(sections, layout, [&](const FoldPolyline& line) {
        for (size_t j = 0; j < line.size(); ++j) {
            if (!isFinite(line[j])) continue;
            const PixelPosition here = toPixel(line[j]);
            if (!inBox(here)) continue;
            // A point at the start or after a gap has no line leading to it, so it is set alone
            // and a single point still shows.
            if (j == 0 || !isFinite(line[j - 1])) {
                setPixel(here);
                continue;
            }
            const PixelPosition before = toPixel(line[j - 1]);
            // A segment with an end outside the box is left out whole, not clipped. Joined
            // segments share an end, so setPixel can get the same pixel twice.
            if (inBox(before)) drawLine(before, here, setPixel);
        }
    });
}
