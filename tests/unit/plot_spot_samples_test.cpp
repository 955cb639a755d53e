// The spot diagram's rays as data: the passes and their ray counts, the
// stop on request, the pixels of the Plot command made from exactly these
// samples, and the Airy radius, all without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/airy_radius.h"
#include "analysis/spot_samples.h"
#include "plot/airy_ring_positions.h"
#include "plot/pixel_mapping.h"
#include "tests/support/design_invariants.h"
#include "tests/unit/plot_fixture.h"
#include "trace/trace_loop.h"

namespace {

std::vector<SpotSample> samplesOf(const OpticalDesign& design) {
    std::vector<SpotSample> samples;
    const PlotStep step = traceSpotSamples(design, [&](const SpotSample& s) {
        samples.push_back(s);
        return PlotStep::Completed;
    });
    EXPECT_EQ(step, PlotStep::Completed);
    return samples;
}

struct PassCount {
    SpotPass pass;
    int rays;  // the chief ray first, then the pupil samples
    friend bool operator==(const PassCount&, const PassCount&) = default;
};

std::vector<PassCount> passesOf(const std::vector<SpotSample>& samples) {
    std::vector<PassCount> passes;
    for (const SpotSample& s : samples) {
        if (s.chief) passes.push_back({s.pass, 0});
        EXPECT_FALSE(passes.empty()) << "a pass starts with its chief ray";
        if (passes.empty()) break;
        EXPECT_EQ(passes.back().pass, s.pass);
        ++passes.back().rays;
    }
    return passes;
}

TEST(SpotSamples, PassesAndRayCountsFollowTheSymmetryOfTheSystem) {
    struct Case {
        const char* name;
        double field, focalTilt;
        std::vector<PassCount> passes;
    };
    const Case cases[] = {
        {"no field angle: the centre spot only", 0, 0, {{SpotPass::Centre, 117}}},
        {"untilted with a field: one x-field pass for the four field spots",
         0.25,
         0,
         {{SpotPass::Centre, 117}, {SpotPass::MirroredFields, 117}}},
        {"a tilted focal plane: a pass for each field spot",
         0.25,
         1,
         {{SpotPass::Centre, 117},
          {SpotPass::MinusXField, 117},
          {SpotPass::PlusXField, 117},
          {SpotPass::YField, 217}}},
    };
    for (const Case& c : cases) {
        OpticalDesign design;
        buildNewtonian(design, c.field, c.focalTilt);
        const OpticalDesign before = design;
        EXPECT_EQ(passesOf(samplesOf(design)), c.passes) << c.name;
        EXPECT_TRUE(sameDesign(design, before)) << c.name;
    }
}

TEST(SpotSamples, EachSampleIsTheLaunchOfItsFieldPointTracedToTheFocalPlane) {
    OpticalDesign design;
    buildNewtonian(design, 0.25, 1);
    const std::vector<SpotSample> samples = samplesOf(design);
    const OpticalDesign launched = withLaunchPlane(design);
    // The chief ray of the y-field pass, and its first pupil sample at the rim (1, 0).
    for (const SpotSample& s : samples) {
        if (s.pass != SpotPass::YField) continue;
        const double px = s.chief ? 0 : launched.semiAperture;
        Ray ray = launchRayAt(launched, FieldPoint::Y, px, 0);
        traceRay(launched, ray);
        const Ray plotRay = traceSpotRay(launched, FieldPoint::Y, px, 0);
        EXPECT_EQ(plotRay.x, ray.x);
        EXPECT_EQ(plotRay.y, ray.y);
        EXPECT_EQ(s.x, ray.x);
        EXPECT_EQ(s.y, ray.y);
        if (!s.chief) break;
    }
}

TEST(SpotSamples, StopEndsTheTracingAtOnce) {
    OpticalDesign design;
    buildNewtonian(design, 0.25, 1);
    int visits = 0;
    const PlotStep step = traceSpotSamples(design, [&](const SpotSample&) {
        return ++visits == 200 ? PlotStep::PlotAbort : PlotStep::Completed;
    });
    EXPECT_EQ(step, PlotStep::PlotAbort);
    EXPECT_EQ(visits, 200);
}

// The Plot command's picture is the pixels of the samples, each pass drawn
// about its own centre from its chief ray.
TEST(SpotSamples, ThePlotDrawsExactlyTheSamplePixels) {
    PlotRun run;
    buildNewtonian(run.design(), 0.25, 1, 0.002);
    ASSERT_EQ(plotSpotDiagram(run.state(), PlotVariant::Normal), MenuReturn::Graphics);
    const PixelSet drawn = litPixelsInsideFrame(run.display());

    PcDisplay expected(run.display().adapter());
    expected.setMode(run.display().mode());
    const DisplayProfile& profile = run.profile();
    PlotState plot = run.state().plot;
    plot.spotCentreY = profile.plotCentreY;
    for (const SpotSample& s : samplesOf(run.design())) {
        if (s.chief) {
            plot.spotCentreX = static_cast<int16_t>(
                profile.plotCentreX + (s.pass == SpotPass::MinusXField  ? -plot.currentShiftX
                                       : s.pass == SpotPass::PlusXField ? plot.currentShiftX
                                                                        : 0));
            plot.referenceX = s.x;
            if (s.pass == SpotPass::YField) plot.referenceY = s.y;
            continue;
        }
        const SamplePixels pixels = samplePixels(profile, plot, s.pass, s.x, s.y);
        for (int i = 0; i < pixels.count; ++i) expected.setPixel(pixels.at[i].column, pixels.at[i].row);
    }
    EXPECT_EQ(drawn, litPixelsInsideFrame(expected));
    EXPECT_GT(drawn.size(), 100u);
}

TEST(AiryRadius, TheAiryFactorOverTheExitComponents) {
    // The f/8 paraboloid's marginal rays leave at sin u = 3 / 48.046875 each side.
    OpticalDesign design;
    buildNewtonian(design, 0);
    const OpticalDesign before = design;
    const std::optional<double> radius = airyRadius(design);
    ASSERT_TRUE(radius);
    EXPECT_NEAR(*radius, -static_cast<double>(2.684e-05f) / (2 * 3 / 48.046875), 1e-12);
    EXPECT_TRUE(sameDesign(design, before));

    // 13 unit-ring entries, all but the one on the y axis mirrored in x; the
    // entries are rounded to 8 decimals.
    const std::vector<RingPosition> ring = airyRingPositions(*radius);
    EXPECT_EQ(ring.size(), 25u);
    for (const RingPosition& p : ring) EXPECT_NEAR(std::hypot(p.x, p.y) / std::fabs(*radius), 1, 1e-8);

    // A flat mirror sends the light out parallel: no ring.
    OpticalDesign flat;
    buildDesign(flat, {{0, 0, 0, 10}, {0, 0, 0, 0}}, 4, 0);
    EXPECT_FALSE(airyRadius(flat));
}

}  // namespace
