#pragma once
// Zernike polynomials of the unit disc in Noll's ordering and normalisation
// (R. J. Noll, "Zernike polynomials and atmospheric turbulence", JOSA 66,
// 1976): term j has radial order n and azimuthal frequency m, even j the
// cosine, odd j the sine of m·θ, each scaled to an RMS of 1 over the disc, so
// that a term's coefficient is its RMS contribution. Angles count from +x
// towards +y.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

// The terms through radial order 4.
constexpr int ZERNIKE_TERMS = 15;

struct ZernikeTermName {
    int index;  // Noll's j, 1 .. ZERNIKE_TERMS
    int radialOrder;
    int azimuthalFrequency;
    std::string_view name;
};

extern const std::array<ZernikeTermName, ZERNIKE_TERMS> ZERNIKE_NAMES;

// Z_j at the pupil point (x, y), in units of the pupil radius.
double zernikeValue(int index, double x, double y);

// A sample of a function over the pupil: the point, its weight (the area it
// stands for) and the value.
struct PupilValue {
    double x;
    double y;
    double weight;
    double value;
};

// The normal equations of the weighted least-squares fit of Z_1 .. Z_terms
// to the samples. Their leading k × k block is the fit of the first k terms
// alone, to the bit: the sums run over the samples in the same order.
struct ZernikeNormalEquations {
    int terms = 0;
    std::vector<double> normal;  // terms × terms, the lower triangle filled, row by row
    std::vector<double> right;   // terms
};
ZernikeNormalEquations zernikeNormalEquations(const std::vector<PupilValue>& samples, int terms);

// The coefficients of Z_1 .. Z_terms (at most equations.terms) that fit the
// samples best; nothing when the samples cannot tell the terms apart.
std::optional<std::vector<double>> solveZernikeFit(const ZernikeNormalEquations& equations, int terms);

// The same from the samples at once.
std::optional<std::vector<double>> fitZernikeTerms(const std::vector<PupilValue>& samples, int terms);

// The samples' values less the fitted sum of Z_1 .. Z_terms.
std::vector<double> zernikeResidual(const std::vector<PupilValue>& samples, const std::vector<double>& coefficients);
