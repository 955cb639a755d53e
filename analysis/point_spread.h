#pragma once
// The image of a point from the pupil function: the point-spread function by
// a Fourier transform of the sampled pupil, its peak, the optical transfer
// function in the two principal directions, and the energy inside circles.
// The pupil is the area-exact grid of the wavefront (analysis/pupil_grid.h),
// each cell with its weight as amplitude (0 where the ray is stopped) and its
// wavefront error as phase. The image scale follows from the numerical
// aperture NA of the beam: a cycle per pupil radius is λ / NA on the image.
#include <vector>

struct PupilFunction {
    int cellsAcross = 0;            // M cells across the pupil's diameter
    std::vector<double> amplitude;  // M·M, row by row
    std::vector<double> opdWaves;   // M·M, the wavefront error in waves
};

struct ImageScale {
    double wavelength = 0;         // design units
    double numericalAperture = 0;  // the sine of the beam's semi-angle
};

struct ImageFigures {
    int gridSize = 0;          // P samples along each side of the PSF, P >= 2M: at least Nyquist
    double sampleSpacing = 0;  // design units: λ·M / (2·NA·P)
    // P·P, row by row, the centre of the grid at (P/2, P/2), relative to the
    // peak of the same pupil without wavefront error.
    std::vector<double> intensity;
    // The intensity at the PSF's highest point, found between the samples:
    // the Strehl ratio.
    double strehl = 0;
    double peakX = 0;  // where that is, from the grid's centre, design units
    double peakY = 0;
    // Modulus of the transfer function at the frequencies asked for (fractions
    // of the cutoff 2·NA/λ), along x and along y, with and without the
    // wavefront error.
    std::vector<double> mtfAlongX;
    std::vector<double> mtfAlongY;
    std::vector<double> perfectMtfAlongX;
    std::vector<double> perfectMtfAlongY;
    // Fraction of the energy inside circles of the radii asked for, about
    // the PSF's centroid.
    std::vector<double> encircledEnergy;
};

ImageFigures imageFigures(const PupilFunction& pupil, const ImageScale& scale, int gridSize,
                          const std::vector<double>& mtfFrequencies, const std::vector<double>& encircledRadii);

// The intensity of the PSF at (x, y) design units from the grid's centre,
// relative to the unaberrated peak: the Fourier sum evaluated directly.
double pointSpreadAt(const PupilFunction& pupil, const ImageScale& scale, int gridSize, double x, double y);
