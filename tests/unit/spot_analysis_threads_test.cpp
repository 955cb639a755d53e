// The dense spot analysis against a plain reference: every ray traced one by
// one with the scalar trace, landing points and footprints gathered in the
// grid's order; the same bits on any number of threads and grid density.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/spot_analysis.h"
#include "tests/support/design_builder.h"
#include "trace/ray_batch.h"
#include "trace/trace_loop.h"

namespace {

// Comparing the bytes is stricter than ==: 0.0 and -0.0 differ, and a NaN equals one with the same
// bits. Sums added up in another order usually differ in their last bits and fail here.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

void expectSameSpot(const SpotStatistics& a, const SpotStatistics& b, const char* what) {
    EXPECT_EQ(a.rays, b.rays) << what;
    EXPECT_EQ(a.lost, b.lost) << what;
    EXPECT_TRUE(sameBits(a.centroidX, b.centroidX) && sameBits(a.centroidY, b.centroidY)) << what;
    EXPECT_TRUE(sameBits(a.rms, b.rms) && sameBits(a.geo, b.geo)) << what;
}

void expectSameFootprint(const MirrorFootprint& a, const MirrorFootprint& b, const char* what) {
    EXPECT_EQ(a.points, b.points) << what;
    EXPECT_TRUE(sameBits(a.xMin, b.xMin) && sameBits(a.xMax, b.xMax) && sameBits(a.yMin, b.yMin) &&
                sameBits(a.yMax, b.yMax) && sameBits(a.largestRadiusSquared, b.largestRadiusSquared))
        << what;
}

// Spots and footprints are paired by index, so both analyses must list them in the same order, not
// merely hold the same ones.
void expectSameAnalysis(const SpotAnalysis& a, const SpotAnalysis& b, const char* what) {
    // The size check must be fatal, because the loop below indexes both vectors by the length of
    // the first. It leaves only this function; the calling test goes on.
    ASSERT_EQ(a.spots.size(), b.spots.size()) << what;
    for (size_t s = 0; s < a.spots.size(); ++s) {
        EXPECT_EQ(a.spots[s].field, b.spots[s].field) << what;
        expectSameSpot(a.spots[s].statistics, b.spots[s].statistics, what);
    }
    ASSERT_EQ(a.footprints.size(), b.footprints.size()) << what;
    for (size_t f = 0; f < a.footprints.size(); ++f) expectSameFootprint(a.footprints[f], b.footprints[f], what);
}

// Each ray launched and traced alone, in the grid's order, then the rim.
SpotAnalysis referenceAnalysis(const OpticalDesign& design, int steps) {
    const OpticalDesign launchReady = withLaunchPlane(design);
    SpotAnalysis analysis;
    // The last surface gets no footprint. Surface i is kept at index i - 1, so three surfaces give
    // footprints for 1 and 2. They are created outside the field loop and widen over the rays of
    // all the fields.
    for (int i = 1; i < design.surfaceCount; ++i) analysis.footprints.push_back(MirrorFootprint{.surface = i});
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    // Without a field angle only the centre is traced; otherwise five fields follow in this fixed
    // order.
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY});
    const double h = launchReady.semiAperture;
    for (FieldPoint field : fields) {
        std::vector<LandingPoint> landed;
        std::vector<LandingPoint> rim;
        int lost = 0;
        // The cells' rays, weighted, give the statistics; the rim's only the
        // geometric radius and the footprints.
        auto traceAll = [&](const std::vector<PupilCell>& points, bool grid) {
            for (const PupilCell& p : points) {
                Ray ray = launchRayAt(launchReady, field, p.x * h, p.y * h);
                // The hits are held back until the ray is known to land. A ray that fails at a
                // later surface then leaves no mark on the mirrors it had already met.
                std::vector<LandingPoint> hits;
                try {
                    traceRayVisiting(launchReady, ray, TraceMode::LastSurfaceFrame,
                                     [&hits](int, const Ray& at) { hits.push_back({at.x, at.y}); });
                } catch (const TraceFailure&) {
                    // The bool adds 1 for a grid ray and 0 for a rim ray, so lost rim rays never
                    // enter the count.
                    lost += grid;
                    continue;
                }
                // A trace can end without an exception and still give an infinite or NaN position;
                // one such point would spoil the centroid and RMS sums, so it counts as lost.
                if (!std::isfinite(ray.x) || !std::isfinite(ray.y)) {
                    lost += grid;
                    continue;
                }
                // Relies on the visitor having run once for each mirror in surface order: hits[0]
                // belongs to surface 1.
                for (size_t f = 0; f < analysis.footprints.size(); ++f)
                    widenExtent(analysis.footprints[f], hits[f].x, hits[f].y);
                if (grid)
                    landed.push_back({ray.x, ray.y, p.weight});
                else
                    rim.push_back({ray.x, ray.y});
            }
        };
        std::vector<PupilCell> cells;
        // Joining the rows in order fixes the order of summation, on which the last bits of the
        // statistics depend.
        for (const std::vector<PupilCell>& row : spotPupilRows(steps, 0)) cells.insert(cells.end(), row.begin(), row.end());
        traceAll(cells, true);
        std::vector<PupilCell> rimCells;
        // The weight is only a filler, since the rim branch above drops it.
        for (const PupilSample& p : pupilRim()) rimCells.push_back({.x = p.x, .y = p.y, .weight = 0});
        traceAll(rimCells, false);
        analysis.spots.push_back({field, spotStatistics(landed, lost, rim)});
    }
    return analysis;
}

OpticalDesign designOf(const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, field);
    return design;
}

TEST(SpotAnalysisThreads, EqualsTheRayByRayReferenceOnAnyNumberOfThreads) {
    const struct {
        const char* name;
        OpticalDesign design;
    } cases[] = {
        {"tilted three-mirror",
         designOf({{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25)},
        {"cassegrain", designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5)},
        // A secondary smaller than the cone: some rays are lost.
        {"lossy", designOf({{60, 1, 0, 20}, {-0.8, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0.2)},
    };
    for (const auto& c : cases) {
        for (int steps : {SPOT_PUPIL_STEPS, 57}) {
            // Built once for each design and grid, outside the thread loop, so all thread counts
            // are held to the same bits.
            const SpotAnalysis reference = referenceAnalysis(c.design, steps);
            for (int threads : {1, 2, 7, 0}) {
                const auto analysis = analyseSpots(c.design, {.gridSteps = steps, .threads = threads});
                ASSERT_TRUE(analysis) << c.name;
                // The helpers' messages carry only the case name; this adds the grid and thread
                // count to any failure inside them.
                SCOPED_TRACE(testing::Message() << c.name << ", " << steps << " steps, " << threads << " threads");
                expectSameAnalysis(*analysis, reference, c.name);
            }
        }
    }
}

}  // namespace
