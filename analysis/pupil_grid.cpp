#include "analysis/pupil_grid.h"

#include <algorithm>
#include <cmath>

#include "analysis/for_each_index.h"

namespace {

// ∫₀ᵘ √(1 − t²) dt, for 0 <= u <= 1.
double areaUnderQuarterCircle(double u) { return (u * std::sqrt(1 - u * u) + std::asin(u)) / 2; }

// The area of {0 <= u <= x, 0 <= v <= y, u² + v² <= 1} for x, y >= 0.
double cornerArea(double x, double y) {
    x = std::min(x, 1.0);
    y = std::min(y, 1.0);
    if (x * x + y * y <= 1) return x * y;
    // Up to xc the rectangle's top edge lies inside the circle, beyond it the arc.
    const double xc = std::sqrt(1 - y * y);
    return y * xc + areaUnderQuarterCircle(x) - areaUnderQuarterCircle(xc);
}

// The area of the rectangle from the origin to (x, y) inside the circle, with
// the sign of x·y: the disc is symmetric about both axes.
double signedCornerArea(double x, double y) {
    const double area = cornerArea(std::fabs(x), std::fabs(y));
    return (x < 0) != (y < 0) ? -area : area;
}

// Sub-samples along a side of a rim cell for the centroid of its part inside the circle.
constexpr int RIM_CELL_STEPS = 16;

// The centroid of the part of the cell at (x0, y0) of side d inside the
// circle, from sub-samples; a sliver that none falls in keeps the rim point
// nearest the cell's centre.
void insideCentroid(double x0, double y0, double d, double& x, double& y) {
    double sx = 0, sy = 0;
    int count = 0;
    for (int i = 0; i < RIM_CELL_STEPS; ++i)
        for (int j = 0; j < RIM_CELL_STEPS; ++j) {
            const double px = x0 + (i + 0.5) * d / RIM_CELL_STEPS;
            const double py = y0 + (j + 0.5) * d / RIM_CELL_STEPS;
            if (px * px + py * py > 1) continue;
            sx += px;
            sy += py;
            ++count;
        }
    const double cx = x0 + d / 2, cy = y0 + d / 2;
    if (count > 0) {
        x = sx / count;
        y = sy / count;
    } else {
        const double r = std::hypot(cx, cy);
        x = cx / r;
        y = cy / r;
    }
}

}  // namespace

double rectangleAreaInUnitCircle(double x0, double x1, double y0, double y1) {
    return signedCornerArea(x1, y1) - signedCornerArea(x0, y1) - signedCornerArea(x1, y0) + signedCornerArea(x0, y0);
}

std::vector<std::vector<PupilCell>> areaExactPupilRows(int cellsAcross, int threads) {
    const double d = 2.0 / cellsAcross;
    const double cellArea = d * d;
    std::vector<std::vector<PupilCell>> rows(static_cast<size_t>(std::max(cellsAcross, 0)));
    forEachIndex(rows.size(), threads, [&](size_t r) {
        const int row = static_cast<int>(r);
        const double y0 = -1 + row * d;
        std::vector<PupilCell>& cells = rows[r];
        cells.reserve(static_cast<size_t>(cellsAcross));
        for (int column = 0; column < cellsAcross; ++column) {
            const double x0 = -1 + column * d;
            // A cell whose nearest point lies on or outside the circle holds none of it. Its
            // area, a difference of nearly equal terms, would be rounding left by asin,
            // whose last bit differs between C libraries.
            const double nearX = std::clamp(0.0, x0, x0 + d), nearY = std::clamp(0.0, y0, y0 + d);
            if (nearX * nearX + nearY * nearY >= 1) continue;
            // A cell whose farthest corner lies inside is whole: its area as a difference
            // of corner areas would only be d² with rounding.
            const double farX = std::max(std::fabs(x0), std::fabs(x0 + d));
            const double farY = std::max(std::fabs(y0), std::fabs(y0 + d));
            if (farX * farX + farY * farY <= 1) {
                cells.push_back({column, row, x0 + d / 2, y0 + d / 2, 1.0});
                continue;
            }
            const double area = rectangleAreaInUnitCircle(x0, x0 + d, y0, y0 + d);
            if (area <= 0) continue;
            PupilCell cell{column, row, x0 + d / 2, y0 + d / 2, std::min(area / cellArea, 1.0)};
            // A cell across the rim is sampled at the centroid of its part inside.
            if (cell.weight < 1) insideCentroid(x0, y0, d, cell.x, cell.y);
            cells.push_back(cell);
        }
    });
    return rows;
}

PupilGrid areaExactPupilGrid(int cellsAcross, int threads) {
    PupilGrid grid;
    grid.cellsAcross = cellsAcross;
    grid.cellSize = 2.0 / cellsAcross;
    const std::vector<std::vector<PupilCell>> rows = areaExactPupilRows(cellsAcross, threads);
    size_t total = 0;
    for (const std::vector<PupilCell>& cells : rows) total += cells.size();
    grid.cells.reserve(total);
    for (const std::vector<PupilCell>& cells : rows) grid.cells.insert(grid.cells.end(), cells.begin(), cells.end());
    return grid;
}
