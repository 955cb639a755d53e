// The wavefront, the Zernike terms and the image figures against the closed
// forms of aberration and diffraction theory.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/pupil_grid.h"
#include "analysis/residual_table.h"
#include "analysis/wavefront.h"
#include "analysis/workshop_figures.h"
#include "analysis/zernike.h"
#include "tests/support/design_builder.h"
#include "trace/trace_loop.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double LAMBDA = DEFAULT_WAVELENGTH_INCH;

OpticalDesign designOf(const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, field);
    return design;
}

// A mirror of focal length f and aperture 2h with the focal plane at its paraxial focus.
OpticalDesign singleMirror(double conicConstant, double f, double h, double field, double focalShift = 0) {
    return designOf({{2 * f, conicConstant, 0, f + focalShift}, {0, 0, 0, 0}}, 2 * h, field);
}

const FieldWavefront& fieldOf(const WavefrontAnalysis& analysis, FieldPoint field) {
    for (const FieldWavefront& f : analysis.fields)
        if (f.field == field) return f;
    throw std::logic_error("no such field point");
}

WavefrontAnalysis analysed(const OpticalDesign& design, WavefrontSampling sampling = {}) {
    const auto analysis = analyseWavefront(design, sampling);
    if (!analysis) throw std::logic_error("no wavefront");
    return *analysis;
}

double zernikeTerm(const FieldWavefront& f, int index) { return f.zernike.at(static_cast<size_t>(index - 1)).coefficientWaves; }

// Diffraction-limited MTF of a clear circular pupil at ν, a fraction of the
// cutoff 1/(λN): (2/π)(arccos ν − ν√(1 − ν²)) (Goodman, Introduction to
// Fourier Optics, 3rd ed., eq. 6-32).
double circularMtf(double nu) { return nu >= 1 ? 0 : 2 / PI * (std::acos(nu) - nu * std::sqrt(1 - nu * nu)); }

// The same for a pupil with a centred circular obstruction of ε times its
// radius (O'Neill, "Transfer function for an annular aperture", JOSA 46,
// 1956; as in Schroeder, Astronomical Optics, 2nd ed., §10.3).
double annularMtf(double nu, double e) {
    const double a = circularMtf(nu);
    const double b = nu <= e ? e * e * circularMtf(nu / e) : 0;
    double c = 0;
    if (nu <= (1 - e) / 2) {
        c = -2 * e * e;
    } else if (nu < (1 + e) / 2) {
        const double phi = std::acos((1 + e * e - 4 * nu * nu) / (2 * e));
        c = -2 * e * e + 2 * e / PI * std::sin(phi) + (1 + e * e) / PI * phi -
            2 * (1 - e * e) / PI * std::atan((1 + e) / (1 - e) * std::tan(phi / 2));
    }
    return (a + b + c) / (1 - e * e);
}

TEST(PupilGrid, WeightsIntegrateTheDiscItself) {
    // ∫∫ over the unit disc: area π, ⟨ρ²⟩ = 1/2, ⟨ρ⁴⟩ = 1/3.
    for (const int cells : {57, 128, 255}) {
        const PupilGrid grid = areaExactPupilGrid(cells, 0);
        double w = 0, r2 = 0, r4 = 0;
        for (const PupilCell& c : grid.cells) {
            const double rho2 = c.x * c.x + c.y * c.y;
            w += c.weight;
            r2 += c.weight * rho2;
            r4 += c.weight * rho2 * rho2;
        }
        const double area = w * grid.cellSize * grid.cellSize;
        EXPECT_NEAR(area, PI, 1e-12) << cells;
        EXPECT_NEAR(r2 / w / 0.5 - 1, 0, 2.0 / (cells * cells)) << cells;
        EXPECT_NEAR(r4 / w * 3 - 1, 0, 4.0 / (cells * cells)) << cells;
        // A cell wholly inside weighs exactly 1 at its centre; the grid is the same on one thread.
        const PupilGrid serial = areaExactPupilGrid(cells, 1);
        ASSERT_EQ(serial.cells.size(), grid.cells.size()) << cells;
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            const PupilCell& c = grid.cells[i];
            const double x0 = -1 + c.column * grid.cellSize, y0 = -1 + c.row * grid.cellSize;
            const double farX = std::max(std::fabs(x0), std::fabs(x0 + grid.cellSize));
            const double farY = std::max(std::fabs(y0), std::fabs(y0 + grid.cellSize));
            if (farX * farX + farY * farY <= 1) {
                EXPECT_EQ(c.weight, 1.0) << cells << " " << c.column << " " << c.row;
                EXPECT_EQ(c.x, x0 + grid.cellSize / 2);
                EXPECT_EQ(c.y, y0 + grid.cellSize / 2);
            }
            const PupilCell& d = serial.cells[i];
            EXPECT_TRUE(c.column == d.column && c.row == d.row && c.x == d.x && c.y == d.y && c.weight == d.weight)
                << cells << " cell " << i;
        }
    }
    // Rectangles whole, across the rim and across an axis: the disc, the
    // quarter disc, and the segment above y = 1/2, π/4 − (½·√¾ + asin ½)/2.
    EXPECT_NEAR(rectangleAreaInUnitCircle(-1, 1, -1, 1), PI, 1e-15);
    EXPECT_NEAR(rectangleAreaInUnitCircle(0, 1, 0, 1), PI / 4, 1e-15);
    EXPECT_NEAR(rectangleAreaInUnitCircle(-2, 2, 0.5, 2), 2 * (PI / 4 - (0.5 * std::sqrt(0.75) + PI / 6) / 2), 1e-15);
    EXPECT_NEAR(rectangleAreaInUnitCircle(-0.25, 0.25, -0.5, 0.5), 0.5, 1e-15);
}

TEST(Zernike, FitRecoversTheTermsOfASum) {
    const PupilGrid grid = areaExactPupilGrid(128, 0);
    std::vector<PupilValue> samples;
    for (const PupilCell& c : grid.cells)
        samples.push_back({c.x, c.y, c.weight,
                           0.3 * zernikeValue(4, c.x, c.y) - 0.2 * zernikeValue(8, c.x, c.y) +
                               0.05 * zernikeValue(11, c.x, c.y) + 0.01 * zernikeValue(15, c.x, c.y)});
    const auto fit = fitZernikeTerms(samples, ZERNIKE_TERMS);
    ASSERT_TRUE(fit);
    const std::vector<double> expected = {0, 0, 0, 0.3, 0, 0, 0, -0.2, 0, 0, 0.05, 0, 0, 0, 0.01};
    for (size_t j = 0; j < expected.size(); ++j) EXPECT_NEAR((*fit)[j], expected[j], 1e-12) << "Z" << j + 1;
    // Each term has an RMS of 1 over the disc.
    for (int j = 2; j <= ZERNIKE_TERMS; ++j) {
        double w = 0, s2 = 0;
        for (const PupilCell& c : grid.cells) {
            w += c.weight;
            s2 += c.weight * std::pow(zernikeValue(j, c.x, c.y), 2);
        }
        EXPECT_NEAR(std::sqrt(s2 / w), 1, 2e-3) << "Z" << j;
    }
    // Too few samples to tell 15 terms apart.
    EXPECT_FALSE(fitZernikeTerms({samples.begin(), samples.begin() + 5}, ZERNIKE_TERMS));
}

TEST(Wavefront, ParaboloidOnAxisIsPerfect) {
    // f/8 paraboloid, f = 80, h = 5: N = f/(2h) = 8 to within (h/f)² of the marginal ray's sine.
    const WavefrontAnalysis a = analysed(singleMirror(1, 80, 5, 0));
    const FieldWavefront& c = fieldOf(a, FieldPoint::Centre);
    EXPECT_LT(c.rmsWaves, 1e-6);
    EXPECT_LT(c.pvWaves, 1e-5);
    EXPECT_NEAR(c.strehl, 1, 1e-6);
    EXPECT_NEAR(c.strehlMarechal, 1, 1e-6);
    EXPECT_EQ(c.obstructedFraction, 0);
    const double lambdaN = LAMBDA / (2 * c.numericalAperture);
    EXPECT_NEAR(lambdaN / (LAMBDA * 8), 1, 2e-3);
    // First dark ring of the Airy pattern at 1.22λN (Born & Wolf, Principles
    // of Optics, §8.5.2): the first minimum of the PSF along x.
    const PupilFunction& pupil = c.pupil;
    const ImageScale scale{LAMBDA, c.numericalAperture};
    double lo = 0.8 * lambdaN, hi = 1.6 * lambdaN;
    for (int step = 0; step < 60; ++step) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (pointSpreadAt(pupil, scale, 256, m1, 0) < pointSpreadAt(pupil, scale, 256, m2, 0))
            hi = m2;
        else
            lo = m1;
    }
    EXPECT_NEAR(lo / (1.21967 * lambdaN), 1, 0.01);
    // 83.8 % of the energy inside the first dark ring (Born & Wolf §8.5.2, 1 − J0² − J1² at 3.8317).
    WavefrontSampling atRing;
    atRing.encircledRadii = {1.21967 * lambdaN, 2.23313 * lambdaN};
    const FieldWavefront ring = fieldOf(analysed(singleMirror(1, 80, 5, 0), atRing), FieldPoint::Centre);
    EXPECT_NEAR(ring.encircledDiffraction[0], 0.838, 0.003);
    // Inside the second dark ring, 91.0 %.
    EXPECT_NEAR(ring.encircledDiffraction[1], 0.910, 0.003);
    // The geometric spot is a point: all of it inside any circle.
    EXPECT_NEAR(ring.encircledGeometric[0], 1, 1e-12);
    // The MTF of the clear circular pupil, in both directions; the cutoff is 2NA/λ.
    for (size_t i = 0; i < c.mtfFrequency.size(); ++i) {
        const double nu = c.mtfFrequency[i] * LAMBDA / (2 * c.numericalAperture);
        EXPECT_NEAR(c.mtfTangential[i], circularMtf(nu), 0.01) << nu;
        EXPECT_NEAR(c.mtfSagittal[i], circularMtf(nu), 0.01) << nu;
        EXPECT_NEAR(c.mtfDiffractionLimit[i], circularMtf(nu), 0.01) << nu;
    }
}

TEST(Wavefront, SphericalMirrorAtParaxialFocus) {
    // A sphere of radius R = 2f: W040 = h⁴/(4R³) against the paraxial focus
    // (twice the sag difference h⁴/(8R³) of sphere and paraboloid; Schroeder,
    // Astronomical Optics, §5.1). Over the disc a term W040·ρ⁴ has an RMS of
    // W040·√(4/45) about its mean, and W040/(6√5) once defocus is removed,
    // which is the Noll spherical term Z11's coefficient (Noll 1976).
    const double f = 80, h = 5;
    const double w040 = std::pow(h, 4) / (4 * std::pow(2 * f, 3)) / LAMBDA;
    const FieldWavefront c = fieldOf(analysed(singleMirror(0, f, h, 0)), FieldPoint::Centre);
    EXPECT_NEAR(c.rmsWaves / (w040 * std::sqrt(4.0 / 45)), 1, 0.005);
    EXPECT_NEAR(c.rmsWavesDefocusRemoved / (w040 / (6 * std::sqrt(5.0))), 1, 0.005);
    EXPECT_NEAR(std::fabs(zernikeTerm(c, 11)) / (w040 / (6 * std::sqrt(5.0))), 1, 0.005);
    // ρ⁴ from 0 to 1 with defocus left in: P-V W040.
    EXPECT_NEAR(c.pvWaves / w040, 1, 0.005);
    EXPECT_NEAR(zernikeTerm(c, 8), 0, 1e-9);
    EXPECT_NEAR(zernikeTerm(c, 6), 0, 1e-9);
}

TEST(Wavefront, ParaboloidComaAtASmallFieldAngle) {
    // Coma of a paraboloid with its stop at the mirror: W131 = θh³/(4f²)
    // (Schroeder, Astronomical Optics, Table 5.1); W131·ρ³cos φ has an RMS of
    // W131/(6√2) once tilt is removed, the Noll coma term's coefficient.
    // Defocus from the field's curvature is removed; the astigmatism,
    // W222 = θ²h²/(2f), adds 0.1 % in quadrature at this angle.
    const double f = 80, h = 5, thetaDeg = 0.05;
    const double theta = thetaDeg / DEG_PER_RAD;
    const double w131 = theta * std::pow(h, 3) / (4 * f * f) / LAMBDA;
    const WavefrontAnalysis a = analysed(singleMirror(1, f, h, thetaDeg));
    for (const FieldPoint field : {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y}) {
        const FieldWavefront& e = fieldOf(a, field);
        EXPECT_NEAR(e.rmsWavesDefocusRemoved / (w131 / (6 * std::sqrt(2.0))), 1, 0.01);
        const double coma = std::hypot(zernikeTerm(e, 7), zernikeTerm(e, 8));
        EXPECT_NEAR(coma / (w131 / (6 * std::sqrt(2.0))), 1, 0.01);
    }
    // The x field's coma lies along x, the y field's along y.
    EXPECT_GT(std::fabs(zernikeTerm(fieldOf(a, FieldPoint::MinusX), 8)), 100 * std::fabs(zernikeTerm(fieldOf(a, FieldPoint::MinusX), 7)));
    EXPECT_GT(std::fabs(zernikeTerm(fieldOf(a, FieldPoint::Y), 7)), 100 * std::fabs(zernikeTerm(fieldOf(a, FieldPoint::Y), 8)));
}

TEST(Wavefront, HerschelianAstigmatismMatchesTheResidualTable) {
    // A paraboloid tilted by 1°: the residual table's ast' is the distance
    // between the paraxial sagittal and tangential foci. An astigmatic
    // wavefront W222·ρ²cos²φ puts them 8N²·W222 apart (defocus W020 = δz/(8N²),
    // Welford, Aberrations of Optical Systems, §9.3), and its Noll terms Z5, Z6
    // carry W222/(2√6).
    const OpticalDesign design = designOf({{160, 1, 1, 80}, {0, 0, 0, 0}}, 10, 0);
    const ResidualTable table = computeResidualTable(design);
    const FieldWavefront c = fieldOf(analysed(design), FieldPoint::Centre);
    const double n = 1 / (2 * c.numericalAperture);
    const double w222 = 2 * std::sqrt(6.0) * std::hypot(zernikeTerm(c, 5), zernikeTerm(c, 6)) * LAMBDA;
    EXPECT_NEAR(8 * n * n * w222 / std::fabs(table.paraxialAstigmatism), 1, 0.02);
}

TEST(Wavefront, NewtonianDiagonalShadowsThePupil) {
    // f/8 paraboloid (f = 80, h = 5) and a 45° flat d = 10 before the focus.
    // The converging cone, of semi-angle tan u = h/(f − h²/4f), meets the flat
    // in the polar ellipse ρ = d·tan u / (1 − tan u·cos φ) about the axis (the
    // ellipse of semi-latus rectum d·tan u and eccentricity tan u), of area
    // π(d·tan u)²/(1 − tan²u)^{3/2}. The flat as made is the elliptical flat
    // round seen along the axis that holds it: its shadow is the circle of the
    // ellipse's semi-major axis d·tan u/(1 − tan²u), √(1 − tan²u) larger.
    const double f = 80, h = 5, d = 10;
    const OpticalDesign design = designOf({{2 * f, 1, 0, f - d}, {0, 0, 45, d}, {0, 0, 0, 0}}, 2 * h, 0);
    const double tanU = h / (f - h * h / (4 * f));
    const double footprint = std::pow(d * tanU, 2) / std::pow(1 - tanU * tanU, 1.5) / (h * h);
    const double made = std::pow(d * tanU / (1 - tanU * tanU), 2) / (h * h);
    const FieldWavefront c = fieldOf(analysed(design), FieldPoint::Centre);
    EXPECT_NEAR(c.obstructedFraction / footprint, 1, 0.01);
    // The outline's 360 corners hold 0.99995 of the circle.
    EXPECT_NEAR(c.obstructedFraction / made, 1, 1e-4);
    EXPECT_EQ(c.lostFraction, 0);
    // The workshop figures' obstruction is the same shadow, on a finer grid.
    const auto workshop = computeWorkshopFigures(design);
    ASSERT_TRUE(workshop && workshop->obstruction);
    EXPECT_NEAR(workshop->obstruction->areaFraction, c.obstructedFraction, 1e-12);
    // The stopped rays take no part in the wavefront: the paraboloid's is still perfect.
    EXPECT_LT(c.rmsWaves, 1e-6);
}

TEST(Wavefront, CassegrainSecondaryGivesTheAnnularPupil) {
    // The two-mirror system free of spherical aberration (radii 100 and −60,
    // conic constants 1 and 4, distances 30 and 60, aperture 10): the
    // secondary, as wide as the axial beam's footprint, stops a centred disc
    // of ε = footprint radius / h of the pupil: a fraction ε², and the MTF of
    // the annular pupil.
    const OpticalDesign design = designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0);
    OpticalDesign ready = withLaunchPlane(design);
    Ray rim = launchRayAt(ready, FieldPoint::Centre, 5, 0);
    double footprint = 0;
    traceRayVisiting(ready, rim, TraceMode::Full, [&](int i, const Ray& at) {
        if (i == 2) footprint = std::hypot(at.x, at.y);
    });
    const double e = footprint / 5;
    const FieldWavefront c = fieldOf(analysed(design), FieldPoint::Centre);
    EXPECT_NEAR(c.obstructedFraction / (e * e), 1, 0.01);
    EXPECT_LT(c.rmsWaves, 0.01);
    for (size_t i = 0; i < c.mtfFrequency.size(); ++i) {
        const double nu = c.mtfFrequency[i] * LAMBDA / (2 * c.numericalAperture);
        EXPECT_NEAR(c.mtfDiffractionLimit[i], annularMtf(nu, e), 0.01) << nu;
        EXPECT_NEAR(c.mtfTangential[i], annularMtf(nu, e), 0.01) << nu;
    }
    // An unobstructed design reports 0.
    EXPECT_EQ(fieldOf(analysed(singleMirror(1, 80, 5, 0)), FieldPoint::Centre).obstructedFraction, 0);
}

TEST(Wavefront, StrehlAtThePeakAgreesWithMarechal) {
    // Maréchal: S ≈ exp(−(2πσ)²) for small errors (Born & Wolf §9.1); the
    // PSF's peak agrees within 2 % above S = 0.6, for defocus and for coma.
    for (const double shift : {0.0005, 0.001, 0.002}) {
        const FieldWavefront c = fieldOf(analysed(singleMirror(1, 80, 5, 0, shift)), FieldPoint::Centre);
        ASSERT_GT(c.strehl, 0.6);
        EXPECT_NEAR(c.strehl / c.strehlMarechal, 1, 0.02) << shift;
    }
    const WavefrontAnalysis comatic = analysed(singleMirror(1, 80, 5, 0.1));
    const FieldWavefront& e = fieldOf(comatic, FieldPoint::MinusX);
    ASSERT_GT(e.strehl, 0.6);
    EXPECT_NEAR(e.strehl / e.strehlMarechal, 1, 0.02);
}

TEST(Wavefront, ComaticStrehlIsTakenAtThePeak) {
    // With 1.2 waves of coma the peak stands off the best image point the
    // tilt was removed about (the grid's centre), along the coma's x, and
    // above every sample of the grid.
    const FieldWavefront e = fieldOf(analysed(singleMirror(1, 80, 5, 0.3)), FieldPoint::MinusX);
    const int p = e.image.gridSize;
    const double atCentre = e.image.intensity[static_cast<size_t>(p / 2 * p + p / 2)];
    const double lambdaN = LAMBDA / (2 * e.numericalAperture);
    EXPECT_GT(std::fabs(e.image.peakX), 0.05 * lambdaN);
    EXPECT_LT(std::fabs(e.image.peakY), 0.01 * lambdaN);
    EXPECT_GT(e.strehl, atCentre);
    double highestSample = 0;
    for (double v : e.image.intensity) highestSample = std::max(highestSample, v);
    EXPECT_GE(e.strehl, highestSample);
}

TEST(Wavefront, FiguresAreTheSameOnAnyNumberOfThreads) {
    // The tilted three-mirror design at its five field points, one thread
    // against one for each field point: every figure to the bit.
    const OpticalDesign design =
        designOf({{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    WavefrontSampling one, many;
    one.threads = 1;
    many.threads = 5;
    const WavefrontAnalysis a = analysed(design, one), b = analysed(design, many);
    ASSERT_EQ(a.fields.size(), 5u);
    ASSERT_EQ(b.fields.size(), 5u);
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const FieldWavefront &x = a.fields[i], &y = b.fields[i];
        EXPECT_EQ(x.field, y.field);
        EXPECT_EQ(x.rmsWaves, y.rmsWaves);
        EXPECT_EQ(x.pvWavesDefocusRemoved, y.pvWavesDefocusRemoved);
        EXPECT_EQ(x.strehl, y.strehl);
        EXPECT_EQ(x.obstructedFraction, y.obstructedFraction);
        EXPECT_EQ(x.image.intensity, y.image.intensity);
        EXPECT_EQ(x.mtfTangential, y.mtfTangential);
        EXPECT_EQ(x.encircledDiffraction, y.encircledDiffraction);
        EXPECT_EQ(x.encircledGeometric, y.encircledGeometric);
    }
}

TEST(Wavefront, MillimetreDesignGivesTheSameWaves) {
    // Every length and the wavelength 25.4 times larger: the same figures in waves.
    const OpticalDesign inch = designOf({{100, 1, 0, 30}, {-60, 4, 0.5, 60}, {0, 0, 0, 0}}, 10, 0.3);
    const OpticalDesign mm = designOf({{2540, 1, 0, 762}, {-1524, 4, 0.5, 1524}, {0, 0, 0, 0}}, 254, 0.3);
    WavefrontSampling inMm;
    inMm.wavelength = LAMBDA * 25.4;
    const WavefrontAnalysis a = analysed(inch), b = analysed(mm, inMm);
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (size_t i = 0; i < a.fields.size(); ++i) {
        EXPECT_NEAR(a.fields[i].rmsWaves, b.fields[i].rmsWaves, 1e-9 + 1e-6 * a.fields[i].rmsWaves);
        EXPECT_NEAR(a.fields[i].strehl, b.fields[i].strehl, 1e-6);
        EXPECT_NEAR(a.fields[i].obstructedFraction, b.fields[i].obstructedFraction, 1e-12);
        EXPECT_NEAR(a.fields[i].mtfFrequency[5], 25.4 * b.fields[i].mtfFrequency[5], 1e-6 * a.fields[i].mtfFrequency[5]);
    }
}

}  // namespace
