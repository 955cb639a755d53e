#include "analysis/point_spread.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <unsupported/Eigen/FFT>
#include <unsupported/Eigen/SpecialFunctions>

namespace {

using Complex = std::complex<double>;

// Eigen's FFT over its bundled kissfft: header-only, so the browser build
// compiles it too. Its plans are made once per length and kept.
struct Fourier {
    Eigen::FFT<double> fft;
    Eigen::FFT<double> realFft;  // of real rows, giving their half spectra
    std::vector<Complex> in, out, block;

    Fourier() { realFft.SetFlag(Eigen::FFT<double>::HalfSpectrum); }

    // The half spectrum of the 2-D transform of a real P·P array: P rows of
    // the P/2 + 1 frequencies from 0 along x; the other half is its complex
    // conjugate, mirrored through frequency 0.
    void forwardReal2d(const std::vector<double>& a, std::vector<Complex>& half, int p) {
        const int w = p / 2 + 1;
        half.resize(static_cast<size_t>(p) * static_cast<size_t>(w));
        for (int r = 0; r < p; ++r) realFft.fwd(&half[static_cast<size_t>(r * w)], &a[static_cast<size_t>(r * p)], p);
        transformColumns(half, p, w);
    }

    // The 2-D forward transform of a P·P array in place; rows at or beyond
    // `usedRows` are known to be zero.
    void forward2d(std::vector<Complex>& a, int p, int usedRows) {
        in.resize(static_cast<size_t>(p));
        out.resize(static_cast<size_t>(p));
        for (int r = 0; r < usedRows; ++r) {
            std::copy_n(a.begin() + r * p, p, in.begin());
            fft.fwd(out.data(), in.data(), p);
            std::copy_n(out.begin(), p, a.begin() + r * p);
        }
        transformColumns(a, p, p);
    }

    // The transforms of the columns 0 .. width - 1 of a P·width array in place,
    // a few columns to each pass down the rows so that the rows' cache lines
    // serve them all.
    void transformColumns(std::vector<Complex>& a, int p, int width) {
        constexpr int BLOCK = 4;
        block.resize(static_cast<size_t>(BLOCK * p));
        out.resize(static_cast<size_t>(p));
        for (int c0 = 0; c0 < width; c0 += BLOCK) {
            const int n = std::min(BLOCK, width - c0);
            for (int r = 0; r < p; ++r)
                for (int j = 0; j < n; ++j) block[static_cast<size_t>(j * p + r)] = a[static_cast<size_t>(r * width + c0 + j)];
            for (int j = 0; j < n; ++j) {
                fft.fwd(out.data(), &block[static_cast<size_t>(j * p)], p);
                std::copy_n(out.begin(), p, block.begin() + j * p);
            }
            for (int r = 0; r < p; ++r)
                for (int j = 0; j < n; ++j) a[static_cast<size_t>(r * width + c0 + j)] = block[static_cast<size_t>(j * p + r)];
        }
    }
};

size_t at(int p, int row, int column) { return static_cast<size_t>(row * p + column); }

// The pupil's complex amplitude, M·M.
std::vector<Complex> pupilField(const PupilFunction& pupil) {
    const int m = pupil.cellsAcross;
    std::vector<Complex> field(static_cast<size_t>(m) * static_cast<size_t>(m));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            const double a = pupil.amplitude[at(m, r, c)];
            if (a == 0) continue;
            field[at(m, r, c)] = std::polar(a, 2 * std::numbers::pi * pupil.opdWaves[at(m, r, c)]);
        }
    return field;
}

// The M·M field in the corner of a P·P array of zeros.
std::vector<Complex> inCorner(const std::vector<Complex>& field, int m, int p) {
    std::vector<Complex> padded(static_cast<size_t>(p) * static_cast<size_t>(p));
    for (int r = 0; r < m; ++r) std::copy_n(field.begin() + r * m, m, padded.begin() + r * p);
    return padded;
}

double unaberratedPeak(const PupilFunction& pupil) {
    double sum = 0;
    for (double a : pupil.amplitude) sum += a;
    return sum * sum;
}

// The sums Σ_c U·exp(-2πi·u·c/P) of each row of the M·M pupil field U at the
// fractional frequency u along x.
void rowSumsAt(const std::vector<Complex>& field, int m, int p, double u, std::vector<Complex>& rowSums) {
    std::vector<Complex> alongColumns(static_cast<size_t>(m));
    for (int c = 0; c < m; ++c) alongColumns[static_cast<size_t>(c)] = std::polar(1.0, -2 * std::numbers::pi * u * c / p);
    rowSums.assign(static_cast<size_t>(m), 0);
    for (int r = 0; r < m; ++r) {
        // The complex products written out: the same operations as
        // std::complex's, without its checks for infinities.
        double re = 0, im = 0;
        for (int c = 0; c < m; ++c) {
            const Complex& a = field[at(m, r, c)];
            const Complex& b = alongColumns[static_cast<size_t>(c)];
            re += a.real() * b.real() - a.imag() * b.imag();
            im += a.real() * b.imag() + a.imag() * b.real();
        }
        rowSums[static_cast<size_t>(r)] = {re, im};
    }
}

// |Σ U·exp(-2πi(u·c + v·r)/P)|² from the row sums at u, at the fractional
// frequency v along y: the FFT's own sum between its samples.
double intensityFromRows(const std::vector<Complex>& rowSums, int p, double v) {
    Complex total = 0;
    for (size_t r = 0; r < rowSums.size(); ++r)
        total += rowSums[r] * std::polar(1.0, -2 * std::numbers::pi * v * static_cast<double>(r) / p);
    return std::norm(total);
}

// A frequency index in -P/2 .. P/2 - 1 for an FFT index.
int signedIndex(int k, int p) { return k >= p / 2 ? k - p : k; }

// Linear interpolation of value(index) at a fractional frequency index k:
// beyond P/2 - 1 the transfer function is taken as zero.
template <typename Value>
double interpolated(int p, double k, Value&& value) {
    const int k0 = static_cast<int>(std::floor(k));
    const double f = k - k0;
    auto at = [&](int index) { return index >= p / 2 ? 0.0 : value(index); };
    return (1 - f) * at(k0) + f * at(k0 + 1);
}

// The autocorrelation of the pupil's amplitude at a shift of k cells along x
// or y: the transfer function of the pupil without wavefront error. P >= 2M,
// so the transform of the transform's intensity is this same sum.
double amplitudeAutocorrelation(const PupilFunction& pupil, int k, bool alongX) {
    const int m = pupil.cellsAcross;
    if (k >= m) return 0;
    const int rows = alongX ? m : m - k;
    const int columns = alongX ? m - k : m;
    const double* a = pupil.amplitude.data();
    const double* shifted = a + (alongX ? k : k * m);
    double sum = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) sum += a[r * m + c] * shifted[r * m + c];
    return sum;
}

}  // namespace

double pointSpreadAt(const PupilFunction& pupil, const ImageScale& scale, int gridSize, double x, double y) {
    const double spacing = scale.wavelength * pupil.cellsAcross / (2 * scale.numericalAperture * gridSize);
    std::vector<Complex> rowSums;
    rowSumsAt(pupilField(pupil), pupil.cellsAcross, gridSize, x / spacing, rowSums);
    return intensityFromRows(rowSums, gridSize, y / spacing) / unaberratedPeak(pupil);
}

ImageFigures imageFigures(const PupilFunction& pupil, const ImageScale& scale, int gridSize,
                          const std::vector<double>& mtfFrequencies, const std::vector<double>& encircledRadii) {
    const int p = gridSize;
    const int m = pupil.cellsAcross;
    ImageFigures figures;
    figures.gridSize = p;
    figures.sampleSpacing = scale.wavelength * m / (2 * scale.numericalAperture * p);
    const double perfectPeak = unaberratedPeak(pupil);
    const double pupilArea = std::sqrt(perfectPeak);
    Fourier fourier;

    const std::vector<Complex> pupilAlone = pupilField(pupil);
    std::vector<Complex> field = inCorner(pupilAlone, m, p);
    fourier.forward2d(field, p, m);
    figures.intensity.assign(static_cast<size_t>(p) * static_cast<size_t>(p), 0);
    std::vector<double> power(figures.intensity.size());  // unshifted, for the transfer function
    int bestRow = 0, bestColumn = 0;
    double best = -1, total = 0, sumX = 0, sumY = 0;
    for (int r = 0; r < p; ++r)
        for (int c = 0; c < p; ++c) {
            const double value = std::norm(field[at(p, r, c)]);
            power[at(p, r, c)] = value;
            // Shifted so that frequency 0 sits at the centre.
            figures.intensity[at(p, (r + p / 2) % p, (c + p / 2) % p)] = value / perfectPeak;
            total += value;
            sumX += value * signedIndex(c, p);
            sumY += value * signedIndex(r, p);
            if (value > best) {
                best = value;
                bestRow = r;
                bestColumn = c;
            }
        }
    // The peak between the samples: climb from the highest sample in steps
    // halved down to a sixty-fourth of a sample.
    std::vector<Complex> rowSums;
    double u = signedIndex(bestColumn, p), v = signedIndex(bestRow, p);
    for (double step = 0.5; step >= 1.0 / 64; step /= 2) {
        bool moved = true;
        while (moved) {
            moved = false;
            double bestU = u, bestV = v;
            for (int du = -1; du <= 1; ++du) {
                // The row sums serve the three steps along y at this step along x.
                rowSumsAt(pupilAlone, m, p, u + du * step, rowSums);
                for (int dv = -1; dv <= 1; ++dv) {
                    if (du == 0 && dv == 0) continue;
                    const double value = intensityFromRows(rowSums, p, v + dv * step);
                    if (value > best) {
                        best = value;
                        bestU = u + du * step;
                        bestV = v + dv * step;
                        moved = true;
                    }
                }
            }
            u = bestU;
            v = bestV;
        }
    }
    figures.strehl = best / perfectPeak;
    figures.peakX = u * figures.sampleSpacing;
    figures.peakY = v * figures.sampleSpacing;

    // The transfer function from the intensity, a real array: its half
    // spectrum, w = P/2 + 1 columns. Frequency index k is k/M of the cutoff.
    const int w = p / 2 + 1;
    std::vector<Complex> otf;
    fourier.forwardReal2d(power, otf, p);
    const double otf0 = std::abs(otf[0]);
    const double perfect0 = amplitudeAutocorrelation(pupil, 0, true);
    for (double nu : mtfFrequencies) {
        const double k = nu * m;
        figures.mtfAlongX.push_back(interpolated(p, k, [&](int i) { return std::abs(otf[at(w, 0, i)]); }) / otf0);
        figures.mtfAlongY.push_back(interpolated(p, k, [&](int i) { return std::abs(otf[at(w, i, 0)]); }) / otf0);
        figures.perfectMtfAlongX.push_back(
            interpolated(p, k, [&](int i) { return amplitudeAutocorrelation(pupil, i, true); }) / perfect0);
        figures.perfectMtfAlongY.push_back(
            interpolated(p, k, [&](int i) { return amplitudeAutocorrelation(pupil, i, false); }) / perfect0);
    }

    // Energy inside a circle of radius ρ about c: Σ_f Re[OTF(f)·e^{2πi f·c}]·ρ·J1(2πρ|f|)/|f| df
    // over the OTF's own frequencies, normalised by OTF(0) (Parseval). The
    // term at -f is the conjugate of the term at f, so the half spectrum
    // counts twice but for its columns 0 and P/2, which hold both. The sum is
    // gathered in rings of a quarter of a frequency step first.
    const double df = 1 / (p * figures.sampleSpacing);
    const double cx = sumX / total * figures.sampleSpacing;
    const double cy = sumY / total * figures.sampleSpacing;
    constexpr int RINGS_PER_STEP = 4;
    std::vector<double> ring(static_cast<size_t>(RINGS_PER_STEP * p), 0);
    std::vector<Complex> shiftX(static_cast<size_t>(p)), shiftY(static_cast<size_t>(p));
    for (int k = 0; k < p; ++k) {
        shiftX[static_cast<size_t>(k)] = std::polar(1.0, 2 * std::numbers::pi * signedIndex(k, p) * df * cx);
        shiftY[static_cast<size_t>(k)] = std::polar(1.0, 2 * std::numbers::pi * signedIndex(k, p) * df * cy);
    }
    for (int r = 0; r < p; ++r) {
        // Beyond the cutoff, M steps, the transfer function is zero.
        if (std::abs(signedIndex(r, p)) > m + 1) continue;
        for (int c = 0; c < w; ++c) {
            const int fx = signedIndex(c, p), fy = signedIndex(r, p);
            const double radius = std::sqrt(static_cast<double>(fx * fx + fy * fy));
            if (radius > m + 1) continue;
            const auto bin = static_cast<size_t>(std::lround(radius * RINGS_PER_STEP));
            const double twice = c == 0 || c == p / 2 ? 1 : 2;
            ring[bin] +=
                twice * (otf[at(w, r, c)] * (shiftX[static_cast<size_t>(c)] * shiftY[static_cast<size_t>(r)])).real();
        }
    }
    for (double rho : encircledRadii) {
        double sum = 0;
        for (size_t bin = 0; bin < ring.size(); ++bin) {
            if (ring[bin] == 0) continue;
            const double f = static_cast<double>(bin) / RINGS_PER_STEP * df;
            const double disc = f == 0 ? std::numbers::pi * rho * rho
                                       : rho * Eigen::numext::bessel_j1(2 * std::numbers::pi * rho * f) / f;
            sum += ring[bin] * disc;
        }
        // The total is the continuous pupil's energy, its area: the sampled
        // pupil's own (the sum of the squared amplitudes) lacks what a sharp
        // rim sends far out.
        figures.encircledEnergy.push_back(sum * df * df / (static_cast<double>(p) * p * pupilArea));
    }
    return figures;
}
