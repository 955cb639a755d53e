// The vectorised extent of a batch's intersections against the footprint
// widened ray by ray, on every instruction set Highway has compiled and the
// processor runs: the same bits, also where a zero extreme is +0 or -0 by
// which ray came first, and with infinities and NaN among the values.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/mirror_footprints.h"
#include "trace/batched_trace.h"
#include "trace/ray_batch.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

// A value from a small pool that holds the cases, or an ordinary one.
double valueFrom(std::mt19937_64& random) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    static const double pool[] = {0.0, -0.0, 1.5, -1.5, INF, -INF, std::numeric_limits<double>::quiet_NaN(), 1e-300};
    if (random() % 3 == 0) return pool[random() % std::size(pool)];
    return std::uniform_real_distribution<double>(-10, 10)(random);
}

TEST(IntersectionExtent, EqualsTheFootprintWidenedRayByRayOnEveryTarget) {
    std::mt19937_64 random(22);
    const int64_t supported = hwy::SupportedTargets() & HWY_TARGETS;
    for (int64_t targets = supported; targets != 0; targets &= targets - 1) {
        const int64_t target = targets & -targets;
        hwy::SetSupportedTargetsForTest(target);
        for (int trial = 0; trial < 3000; ++trial) {
            const size_t rays = random() % 70;
            constexpr int SURFACES = 3;
            BatchIntersections intersections;
            for (size_t k = 0; k < rays * SURFACES; ++k) {
                intersections.x.push_back(valueFrom(random));
                intersections.y.push_back(valueFrom(random));
            }
            // Some trials with only zeros: the extremes are then signed zeros.
            if (trial % 10 == 0)
                for (double* v : {intersections.x.data(), intersections.y.data()})
                    for (size_t k = 0; k < rays * SURFACES; ++k) v[k] = random() % 2 ? 0.0 : -0.0;
            const unsigned share = static_cast<unsigned>(random() % 5);
            std::vector<uint8_t> include(rays);
            std::vector<uint8_t> includeBits((rays + 7) / 8);
            for (size_t k = 0; k < rays; ++k) {
                include[k] = random() % 4 < share ? 1 : 0;
                includeBits[k / 8] = static_cast<uint8_t>(includeBits[k / 8] | (include[k] << (k % 8)));
            }
            for (int i = 1; i <= SURFACES; ++i) {
                MirrorFootprint expected{.surface = i};
                const size_t row = static_cast<size_t>(i - 1) * rays;
                for (size_t k = 0; k < rays; ++k)
                    if (include[k]) widenExtent(expected, intersections.x[row + k], intersections.y[row + k]);
                const IntersectionExtent extent = intersectionExtent(intersections, rays, i, includeBits.data());
                SCOPED_TRACE(testing::Message() << hwy::TargetName(target) << " trial " << trial << " surface " << i);
                EXPECT_EQ(extent.points, expected.points);
                EXPECT_TRUE(sameBits(extent.xMin, expected.xMin)) << extent.xMin << " " << expected.xMin;
                EXPECT_TRUE(sameBits(extent.xMax, expected.xMax)) << extent.xMax << " " << expected.xMax;
                EXPECT_TRUE(sameBits(extent.yMin, expected.yMin)) << extent.yMin << " " << expected.yMin;
                EXPECT_TRUE(sameBits(extent.yMax, expected.yMax)) << extent.yMax << " " << expected.yMax;
                EXPECT_TRUE(sameBits(extent.largestRadiusSquared, expected.largestRadiusSquared));
            }
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

}  // namespace
