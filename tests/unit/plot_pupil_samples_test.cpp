/*
 * Checks the table of 60 quarter-pupil sample points against known entries, against the ring
 * geometry that generates them, and against the full grid they give when mirrored. The table runs
 * from the outermost ring inwards, by rising angle within a ring.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "analysis/pupil_samples.h"

namespace {

// Entries are 1-based as in the table of ring positions.
const PupilSample& entry(int n) { return PUPIL_SAMPLES[static_cast<size_t>(n - 1)]; }

double roundTo8Decimals(double v) { return std::round(v * 1e8) / 1e8; }

TEST(PupilSamples, TellingEntries) {
    struct Telling {
        int n;
        double x, y;
    };
    const Telling telling[] = {
        {1, 1, 0},
        {2, 0.99144486, 0.13052619},
        {6, 0.79335334, 0.60876143},
        {8, 0.60876143, 0.79335334},
        {13, 0, 1},
        {15, 0.86522697, 0.13041198},
        {24, 0.06538883, 0.87255332},
        {60, 0.0625, 0.10825318},
    };
    ASSERT_EQ(PUPIL_SAMPLES.size(), 60u);
    for (const Telling& t : telling) {
        EXPECT_EQ(entry(t.n).x, t.x) << "entry " << t.n;
        EXPECT_EQ(entry(t.n).y, t.y) << "entry " << t.n;
    }
}

// Ring m (radius m/8, step 60/m degrees) runs from 0 up to 90 degrees; the
// ring of radius 0.875 holds its 11 points up to 10 steps.
TEST(PupilSamples, EveryEntryIsItsRingPointRoundedTo8Decimals) {
    const double pi = std::acos(-1.0);
    int n = 1;
    // Rings 8 down to 1 hold 13, 11, 10, 8, 7, 5, 4 and 2 points, 60 in all.
    for (int m = 8; m >= 1; --m) {
        const double step = 60.0 / m;
        for (int k = 0; k * step <= 90.0 + 1e-9; ++k, ++n) {
            ASSERT_LE(n, 60) << "more ring points than table entries";
            const double angle = k * step * pi / 180.0;
            const double r = m / 8.0;
            EXPECT_NEAR(entry(n).x, roundTo8Decimals(r * std::cos(angle)), 1e-15) << "entry " << n;
            EXPECT_NEAR(entry(n).y, roundTo8Decimals(r * std::sin(angle)), 1e-15) << "entry " << n;
            if (k == 0) {
                EXPECT_EQ(entry(n).y, 0.0) << "entry " << n;
            }
            // The rings that reach 90 degrees have steps of 7.5, 10, 15 and 30, all exact doubles,
            // so the equality holds. The entry must be exactly 0 because mirroring tests x == 0 to
            // avoid doubling a point.
            if (k * step == 90.0) {
                EXPECT_EQ(entry(n).x, 0.0) << "entry " << n;
            }
        }
    }
    EXPECT_EQ(n - 1, 60);
}

TEST(PupilSamples, MirroredInXAndYTheyGiveTheWholeGridOf216Points) {
    std::set<std::pair<double, double>> grid;
    int onTheYAxis = 0;
    for (const PupilSample& s : PUPIL_SAMPLES) {
        EXPECT_GE(s.x, 0.0);
        EXPECT_GE(s.y, 0.0);
        EXPECT_FALSE(s.x == 0 && s.y == 0);
        if (s.x == 0) ++onTheYAxis;
        for (double sx : {1.0, -1.0})
            for (double sy : {1.0, -1.0}) grid.insert({s.x == 0 ? 0.0 : sx * s.x, s.y == 0 ? 0.0 : sy * s.y});
    }
    // The 12 entries on an axis give two points each and the other 48 give four: 24 + 192 = 216.
    EXPECT_EQ(grid.size(), 216u);
    EXPECT_EQ(60 - onTheYAxis, 56) << "entries traced twice in the half-pupil passes";
}

}  // namespace
