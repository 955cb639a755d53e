#pragma once
// The wavefront of each field point and the image it forms: the optical path
// of every ray of an area-exact pupil grid from a plane wavefront in front of
// surface 1 to the reference sphere, the wavefront error in waves with its
// Zernike terms, the Strehl ratio, the point-spread function, the transfer
// function and the encircled energy, the pupil shadowed by the mirrors that
// stand in the incoming beam.
//
// The reference sphere of a field point is centred on the point where its
// chief ray (through the centre of the entrance aperture on the launch plane)
// meets the focal surface, and passes through the centre of the exit pupil.
// That centre is the image of the aperture's centre through the mirrors,
// found in space however the system is folded or tilted: two rays from the
// aperture's centre at a direction a little off the chief ray's (one turned
// in x, one in y) leave the last mirror crossing the chief ray near the exit
// pupil; the mean of their points of closest approach along the chief ray is
// taken as its centre. Where they leave parallel to it (an exit pupil at
// infinity) the sphere passes through the chief ray's point on the last mirror.
//
// The pupil coordinates are those of the entrance aperture, in units of its
// radius; x is the fold plane's.
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/point_spread.h"
#include "analysis/wavelength.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

struct WavefrontSampling {
    double wavelength = DEFAULT_WAVELENGTH_INCH;  // design units
    int pupilCells = 128;                         // cells across the pupil's diameter
    int psfGrid = 256;                            // PSF samples along a side; at least 2 × pupilCells
    int mtfPoints = 21;                           // frequencies from 0 to the cutoff
    // Radii of the encircled energy in design units; when empty, 20 radii
    // evenly up to the larger of 5 Airy radii and the geometric spot's
    // farthest ray from its centroid.
    std::vector<double> encircledRadii;
    // Threads the field points are analysed on, one each at most (0: every
    // core; one in the browser build). The figures are the same for any number.
    int threads = 0;
    // False: the wavefront figures and the pupil function only, without the
    // Zernike terms, the geometric spot, the PSF, the MTF and the encircled
    // energy (the optimiser's merit, evaluated many times over).
    bool imageFigures = true;
};

struct ZernikeCoefficient {
    int index;  // Noll's j
    std::string_view name;
    double coefficientWaves;  // also the term's RMS contribution, in waves
};

struct FieldWavefront {
    FieldPoint field;
    // The chief ray or an edge ray of the field point missed a surface:
    // nothing else is set.
    std::optional<TraceFailureKind> failure;
    // Over the rays that pass, with piston and tilt removed (the reference
    // point moved to the best image point), and with defocus removed as well.
    double rmsWaves = 0;
    double pvWaves = 0;
    double rmsWavesDefocusRemoved = 0;
    double pvWavesDefocusRemoved = 0;
    double strehl = 0;          // from the PSF's peak, wherever it lies
    double strehlMarechal = 0;  // exp(-(2π·rmsWaves)²)
    // The pupil's area stopped by the mirrors standing in the incoming beam.
    double obstructedFraction = 0;
    // The area of rays that missed a surface.
    double lostFraction = 0;
    std::vector<ZernikeCoefficient> zernike;  // Noll 1 .. 15
    // The sine of the beam's semi-angle on the focal surface, the mean of the
    // x and y sections: the image scale of the PSF.
    double numericalAperture = 0;
    std::vector<double> encircledRadius;  // design units
    std::vector<double> encircledDiffraction;
    std::vector<double> encircledGeometric;
    std::vector<double> mtfFrequency;  // cycles per design unit
    // Tangential: frequencies along the field's direction (x for the centre
    // and the x field points, y for the y field points); sagittal across it.
    std::vector<double> mtfSagittal;
    std::vector<double> mtfTangential;
    std::vector<double> mtfDiffractionLimit;  // the same pupil without wavefront error, tangential
    PupilFunction pupil;                      // the wavefront error with piston and tilt removed
    ImageFigures image;
};

struct WavefrontAnalysis {
    double wavelength = 0;
    WavefrontSampling sampling;
    std::vector<FieldWavefront> fields;  // the centre; with a field angle the four edges, as the spots
};

// Every field point. Nothing when the launch plane cannot be placed or the
// design has no mirror. The design is read only.
std::optional<WavefrontAnalysis> analyseWavefront(const OpticalDesign& design, const WavefrontSampling& sampling);

// The field points analysed, in order: the spots' own.
std::vector<FieldPoint> wavefrontFieldPoints(const OpticalDesign& design);
