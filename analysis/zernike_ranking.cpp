/*
 * Picks the terms of index 4 and up into a new list, orders them by size and cuts the list to the
 * requested length.
 */
#include "analysis/zernike_ranking.h"

#include <algorithm>
#include <cmath>

std::vector<ZernikeCoefficient> largestAberrationTerms(const std::vector<ZernikeCoefficient>& terms, size_t count) {
    std::vector<ZernikeCoefficient> aberrations;
    for (const ZernikeCoefficient& z : terms)
        if (z.index >= 4) aberrations.push_back(z);
    std::stable_sort(aberrations.begin(), aberrations.end(),
                     [](const ZernikeCoefficient& a, const ZernikeCoefficient& b) {
                         // The sign is ignored: -0.3 waves ranks ahead of 0.2.
                         return std::fabs(a.coefficientWaves) > std::fabs(b.coefficientWaves);
                     });
    if (aberrations.size() > count) aberrations.resize(count);
    return aberrations;
}
