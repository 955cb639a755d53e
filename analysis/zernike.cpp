/*
 * Evaluates the first fifteen Zernike polynomials and fits a weighted sum of them to pupil
 * samples. The fit runs in two steps: the samples are summed into normal equations, which are then
 * solved for the coefficients. Because the steps are separate, one accumulation can serve several
 * solves with fewer terms. The residual evaluates the same polynomials again, so coefficient j of
 * a vector belongs to term j + 1 throughout.
 */
#include "analysis/zernike.h"

#include <cmath>
#include <Eigen/Dense>

const std::array<ZernikeTermName, ZERNIKE_TERMS> ZERNIKE_NAMES = {{
    {1, 0, 0, "piston"},
    {2, 1, 1, "tilt x"},
    {3, 1, 1, "tilt y"},
    {4, 2, 0, "defocus"},
    {5, 2, 2, "astigmatism 45°"},
    {6, 2, 2, "astigmatism 0°"},
    {7, 3, 1, "coma y"},
    {8, 3, 1, "coma x"},
    {9, 3, 3, "trefoil 30°"},
    {10, 3, 3, "trefoil 0°"},
    {11, 4, 0, "spherical"},
    {12, 4, 2, "secondary astigmatism 0°"},
    {13, 4, 2, "secondary astigmatism 45°"},
    {14, 4, 4, "quadrafoil 0°"},
    {15, 4, 4, "quadrafoil 22.5°"},
}};

double zernikeValue(int index, double x, double y) {
    const double r2 = x * x + y * y;
    // cos and sin of 2θ, 3θ and 4θ times the matching power of ρ, as polynomials in x and y.
    const double c2 = x * x - y * y;
    const double s2 = 2 * x * y;
    // Angle addition raises the order by one: cos 3θ = cos θ cos 2θ - sin θ sin 2θ. At (0, 1), c2
    // = -1 and s2 = 0 give c3 = 0 and s3 = -1, the sine of 270°. No angle is computed, so the
    // centre needs no special case.
    const double c3 = x * c2 - y * s2;
    const double s3 = x * s2 + y * c2;
    const double c4 = c2 * c2 - s2 * s2;
    const double s4 = 2 * c2 * s2;
    const double sqrt3 = std::sqrt(3.0);
    const double sqrt5 = std::sqrt(5.0);
    const double sqrt6 = std::sqrt(6.0);
    const double sqrt8 = std::sqrt(8.0);
    const double sqrt10 = std::sqrt(10.0);
    switch (index) {
        case 1: return 1;
        case 2: return 2 * x;
        case 3: return 2 * y;
        case 4: return sqrt3 * (2 * r2 - 1);
        case 5: return sqrt6 * s2;
        case 6: return sqrt6 * c2;
        case 7: return sqrt8 * (3 * r2 - 2) * y;
        case 8: return sqrt8 * (3 * r2 - 2) * x;
        case 9: return sqrt8 * s3;
        case 10: return sqrt8 * c3;
        case 11: return sqrt5 * (6 * r2 * r2 - 6 * r2 + 1);
        case 12: return sqrt10 * (4 * r2 - 3) * c2;
        case 13: return sqrt10 * (4 * r2 - 3) * s2;
        case 14: return sqrt10 * c4;
        case 15: return sqrt10 * s4;
        // An unknown index contributes nothing; in a fit its row stays zero, and the pivot test in
        // solveZernikeFit then rejects the system.
        default: return 0;
    }
}

ZernikeNormalEquations zernikeNormalEquations(const std::vector<PupilValue>& samples, int terms) {
    const auto n = static_cast<size_t>(terms);
    ZernikeNormalEquations equations{terms, std::vector<double>(n * n, 0), std::vector<double>(n, 0)};
    std::vector<double> z(n);
    for (const PupilValue& s : samples) {
        for (int j = 0; j < terms; ++j) z[static_cast<size_t>(j)] = zernikeValue(j + 1, s.x, s.y);
        for (size_t a = 0; a < n; ++a) {
            // The weight enters once per product, so each sum is of weight · Z_a · Z_b, and of
            // weight · Z_a · value on the right.
            const double wa = s.weight * z[a];
            equations.right[a] += wa * s.value;
            for (size_t b = 0; b <= a; ++b) equations.normal[a * n + b] += wa * z[b];
        }
    }
    return equations;
}

std::optional<std::vector<double>> solveZernikeFit(const ZernikeNormalEquations& equations, int terms) {
    // The terms are nearly orthogonal over the disc, so the normal equations
    // are well conditioned.
    const auto n = static_cast<size_t>(equations.terms);
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(terms, terms);
    Eigen::VectorXd right(terms);
    // The rows are stored equations.terms apart, so the stride stays n even when fewer terms are
    // solved for.
    for (int a = 0; a < terms; ++a) {
        right(a) = equations.right[static_cast<size_t>(a)];
        for (int b = 0; b <= a; ++b) normal(a, b) = equations.normal[static_cast<size_t>(a) * n + static_cast<size_t>(b)];
    }
    // Only the lower triangle was filled; the view supplies the upper half by symmetry.
    const Eigen::LDLT<Eigen::MatrixXd> solver(normal.selfadjointView<Eigen::Lower>());
    if (solver.info() != Eigen::Success || !solver.isPositive()) return std::nullopt;
    // A pupil with too few samples leaves a pivot at rounding level.
    const auto pivots = solver.vectorD();
    // Two samples cannot fix three terms: the third pivot falls to about zero and the fit is
    // refused. With no samples every pivot is zero, and 0 > 0 fails too.
    if (!(pivots.minCoeff() > 1e-12 * pivots.maxCoeff())) return std::nullopt;
    const Eigen::VectorXd solution = solver.solve(right);
    return std::vector<double>(solution.data(), solution.data() + solution.size());
}

std::optional<std::vector<double>> fitZernikeTerms(const std::vector<PupilValue>& samples, int terms) {
    return solveZernikeFit(zernikeNormalEquations(samples, terms), terms);
}

std::vector<double> zernikeResidual(const std::vector<PupilValue>& samples, const std::vector<double>& coefficients) {
    std::vector<double> residual;
    residual.reserve(samples.size());
    // Residuals keep the samples' order and are not weighted.
    for (const PupilValue& s : samples) {
        double fitted = 0;
        for (size_t j = 0; j < coefficients.size(); ++j)
            fitted += coefficients[j] * zernikeValue(static_cast<int>(j) + 1, s.x, s.y);
        residual.push_back(s.value - fitted);
    }
    return residual;
}
