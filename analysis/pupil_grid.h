#pragma once
// An area-exact sampling of the unit pupil: the square [-1, 1]² cut into
// cells, each kept with its centre and the fraction of its area that lies
// inside the unit circle. Sums weighted by those fractions integrate over
// the disc itself, its rim included, rather than over the cells whose centres
// fall inside it: the weights sum to π/4 of the square, the disc's area, to
// rounding. The cells lie on a regular grid, so the same samples serve a
// Fourier transform of the pupil.
#include <vector>

struct PupilCell {
    int column = 0;  // 0 .. cellsAcross - 1, along x
    int row = 0;     // 0 .. cellsAcross - 1, along y
    // Where the cell is sampled, in units of the pupil radius: its centre, or
    // for a cell across the rim the centroid of its part inside the circle.
    double x = 0;
    double y = 0;
    double weight = 0;  // the cell's area inside the circle over the cell's area, 0 < weight <= 1
};

struct PupilGrid {
    int cellsAcross = 0;
    double cellSize = 0;  // in units of the pupil radius: 2 / cellsAcross
    // The cells that meet the circle, row by row.
    std::vector<PupilCell> cells;
};

// cellsAcross cells along each side of the square about the pupil, its rows
// worked out on up to `threads` threads (0: every core); the same for any number.
PupilGrid areaExactPupilGrid(int cellsAcross, int threads);

// The same cells row by row: element r holds row r's cells. What traces the
// rows in pieces takes them so, without the copy that joins them.
std::vector<std::vector<PupilCell>> areaExactPupilRows(int cellsAcross, int threads);

// The area of the part of the rectangle [x0, x1] × [y0, y1] inside the unit
// circle, exactly (x0 <= x1, y0 <= y1).
double rectangleAreaInUnitCircle(double x0, double x1, double y0, double y1);
