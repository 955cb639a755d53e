// A batch whose rays share one launch but for their pupil positions, as the
// spot analysis traces each field point: every ray has the bits of the same
// ray launched in full and traced by traceRay, and is marked where that misses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/design_builder.h"
#include "trace/batched_trace.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

bool sameBits(const Ray& a, const Ray& b) { return std::memcmp(&a, &b, sizeof(Ray)) == 0; }

TEST(BatchedTraceSharedLaunch, EveryRayHasTheBitsOfItsFullLaunch) {
    const std::vector<std::vector<SurfaceValues>> systems = {
        {{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}},
        {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}},
        {{100, 0, 0, 30}, {-60, 0, 0, 60}, {-80, 0, 0, 0}},
        {{100, 0.5, 2, 30}, {-60, 3, 1, 60}, {-80, 2, 1, 0}},
        // A secondary of radius 1.5 in a beam about 2 wide there: the outer rays miss it.
        {{100, 1, 0, 30}, {-1.5, 0, 0, 0}},
    };
    constexpr std::array FIELDS = {FieldPoint::Centre, FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y,
                                   FieldPoint::MirroredY};
    std::mt19937_64 random(3);
    // Out to 1.3 of the pupil: some rays miss the secondary or surface 1.
    std::uniform_real_distribution<double> pupil(-1.3, 1.3);
    size_t missed = 0;
    size_t traced = 0;
    for (const auto& system : systems) {
        OpticalDesign design;
        buildDesign(design, system, 10, 0.5);
        setLaunchPlane(design);
        for (const FieldPoint field : FIELDS) {
            const Ray launched = launchRayAt(design, field, 0, 0);
            // Sizes that are not whole vectors take the batch's padded tail.
            const size_t size = 1 + random() % 300;
            RayBatch batch;
            batch.resize(size);
            for (size_t k = 0; k < size; ++k) {
                batch.x[k] = pupil(random) * design.semiAperture;
                batch.y[k] = pupil(random) * design.semiAperture;
            }
            const std::vector<double> px = batch.x;
            const std::vector<double> py = batch.y;
            traceBatch(design, batch, TraceMode::LastSurfaceFrame, nullptr, &launched);
            for (size_t k = 0; k < size; ++k) {
                Ray scalar = launchRayAt(design, field, px[k], py[k]);
                bool scalarMissed = false;
                try {
                    traceRay(design, scalar, TraceMode::LastSurfaceFrame);
                } catch (const TraceFailure&) {
                    scalarMissed = true;
                }
                missed += scalarMissed;
                ++traced;
                if (scalarMissed)
                    EXPECT_EQ(batch.missed[k], 1) << "ray " << k;
                else
                    EXPECT_TRUE(batch.missed[k] == 0 && sameBits(scalar, batch.at(k))) << "ray " << k;
            }
        }
    }
    EXPECT_GT(missed, 0u);
    EXPECT_LT(missed, traced / 2);
}

}  // namespace
