// The batched trace against the scalar trace: every ray of random designs
// comes out with the same bits, each intersection as traceRayVisiting shows
// it, and a ray that misses is marked where traceRay throws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/design_builder.h"
#include "trace/batched_trace.h"
#include "trace/ray_trace.h"
#include "trace/trace_loop.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

bool sameBits(const Ray& a, const Ray& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.l, b.l) &&
           sameBits(a.m, b.m) && sameBits(a.n, b.n);
}

// A design of 1 to 6 mirrors and a focal plane: planes, spheres, paraboloids
// and other conics, some tilted, with a launch plane that can be placed.
OpticalDesign randomDesign(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    for (;;) {
        const int mirrors = 1 + static_cast<int>(random() % 6);
        std::vector<SurfaceValues> surfaces;
        for (int i = 0; i <= mirrors; ++i) {
            SurfaceValues values;
            const double shape = unit(random);
            // Radii from 3 to 210: the small ones are narrower than the beam, and rays miss them.
            if (shape > 0.1) values.radius = (unit(random) > 0.3 ? 1 : -1) * 3 * std::pow(70, unit(random));
            if (shape > 0.55) values.conicConstant = unit(random) > 0.4 ? -3 + 8 * unit(random) : 1;
            if (unit(random) > 0.5) values.tiltDeg = -10 + 20 * unit(random);
            if (i < mirrors) values.separation = 5 + 55 * unit(random);
            surfaces.push_back(values);
        }
        OpticalDesign design;
        buildDesign(design, surfaces, 2 + 8 * unit(random), unit(random) > 0.2 ? unit(random) : 0);
        try {
            setLaunchPlane(design);
        } catch (const TraceFailure&) {
            continue;
        }
        return design;
    }
}

constexpr std::array<FieldPoint, 5> FIELD_POINTS = {FieldPoint::Centre, FieldPoint::MinusX, FieldPoint::PlusX,
                                                    FieldPoint::Y, FieldPoint::MirroredY};
constexpr std::array<TraceMode, 3> TRACE_MODES = {TraceMode::Full, TraceMode::LastSurfaceFrame,
                                                  TraceMode::LandingPosition};

// Rays over and beyond the pupil at random field points; one in eight on an
// axis of the pupil, so that paraboloids meet rays parallel to their axis.
std::vector<Ray> randomRays(const OpticalDesign& design, size_t count, std::mt19937_64& random) {
    std::uniform_real_distribution<double> pupil(-1.3, 1.3);
    std::vector<Ray> rays;
    for (size_t k = 0; k < count; ++k) {
        const FieldPoint field = FIELD_POINTS[random() % FIELD_POINTS.size()];
        double px = pupil(random) * design.semiAperture;
        double py = pupil(random) * design.semiAperture;
        if (random() % 8 == 0) (random() % 2 ? px : py) = 0;
        rays.push_back(launchRayAt(design, field, px, py));
    }
    return rays;
}

TEST(BatchedTrace, EveryRayOfRandomDesignsHasTheScalarTracesBits) {
    std::mt19937_64 random(20240622);
    size_t traced = 0;
    size_t missed = 0;
    size_t differing = 0;
    while (traced < 1'000'000) {
        const OpticalDesign design = randomDesign(random);
        const TraceMode mode = TRACE_MODES[random() % TRACE_MODES.size()];
        // Sizes that are not whole vectors take the batch's padded tail.
        const std::vector<Ray> launched = randomRays(design, 1 + random() % 700, random);
        RayBatch batch;
        batch.resize(launched.size());
        for (size_t k = 0; k < launched.size(); ++k) batch.set(k, launched[k]);
        traceBatch(design, batch, mode);
        for (size_t k = 0; k < launched.size(); ++k) {
            Ray scalar = launched[k];
            bool scalarMissed = false;
            try {
                traceRay(design, scalar, mode);
            } catch (const TraceFailure&) {
                scalarMissed = true;
            }
            missed += scalarMissed;
            const bool same = scalarMissed ? batch.missed[k] == 1 : batch.missed[k] == 0 && sameBits(scalar, batch.at(k));
            if (!same && ++differing <= 5)
                ADD_FAILURE() << "ray " << k << " of a design of " << design.surfaceCount << " surfaces: scalar "
                              << (scalarMissed ? "missed" : "traced") << ", batch "
                              << (batch.missed[k] ? "missed" : "traced");
        }
        traced += launched.size();
    }
    EXPECT_EQ(differing, 0u);
    // Both outcomes are well represented.
    EXPECT_GT(missed, traced / 20);
    EXPECT_LT(missed, traced / 2);
}

TEST(BatchedTrace, IntersectionsAreThoseTheVisitingTraceShows) {
    std::mt19937_64 random(7);
    for (int run = 0; run < 200; ++run) {
        const OpticalDesign design = randomDesign(random);
        const std::vector<Ray> launched = randomRays(design, 37, random);
        RayBatch batch;
        batch.resize(launched.size());
        for (size_t k = 0; k < launched.size(); ++k) batch.set(k, launched[k]);
        BatchIntersections intersections;
        traceBatch(design, batch, TraceMode::Full, &intersections);
        const size_t surfaces = static_cast<size_t>(design.surfaceCount);
        ASSERT_EQ(intersections.x.size(), surfaces * launched.size());
        for (size_t k = 0; k < launched.size(); ++k) {
            if (batch.missed[k]) continue;
            Ray ray = launched[k];
            traceRayVisiting(design, ray, TraceMode::Full, [&](int i, const Ray& at) {
                const size_t index = static_cast<size_t>(i - 1) * launched.size() + k;
                EXPECT_TRUE(sameBits(at.x, intersections.x[index]) && sameBits(at.y, intersections.y[index]))
                    << "ray " << k << " at surface " << i;
            });
        }
    }
}

TEST(BatchedTrace, AnEmptyBatchAndAnEmptySystemTraceNothing) {
    OpticalDesign design;
    buildDesign(design, {{100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0);
    RayBatch empty;
    traceBatch(design, empty, TraceMode::Full);
    EXPECT_EQ(empty.size(), 0u);
    // With the focal plane excluded and no mirror left, the rays stay as launched.
    design.surfaceCount = 0;
    RayBatch batch;
    batch.resize(3);
    for (size_t k = 0; k < 3; ++k) batch.set(k, Ray{static_cast<double>(k), 2, 3, 0, 0.6, 0.8});
    traceBatch(design, batch, TraceMode::Full);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameBits(batch.at(k), Ray{static_cast<double>(k), 2, 3, 0, 0.6, 0.8}));
        EXPECT_EQ(batch.missed[k], 0);
    }
}

}  // namespace
