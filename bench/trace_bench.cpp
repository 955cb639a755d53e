// The real-ray trace through plane, sphere and conic systems and through the
// two-mirror system with its focal plane, in ray-surface intersections per
// second: rays launched beforehand (TraceRay), launched and traced one by one
// as the plot does (LaunchAndTrace), traced in batches (BatchedTrace), and the
// plain scalar port they are measured against (PlainPort); and the whole
// Trace command.
// The replaced operator new below allocates with malloc, which the compiler
// cannot see when it checks that every delete matches its new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/pupil_samples.h"
#include "app/shell.h"
#include "bench/plain_trace_port.h"
#include "tests/support/design_builder.h"
#include "trace/batched_trace.h"
#include "trace/trace_loop.h"

// Counts every allocation of the process, so the trace loops can show they make none.
namespace {
std::atomic<long> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int16_t TRACE_ITEM_SELECTION = 4;

class NoKeysPlatform : public Platform {
public:
    std::optional<Key> pollKey() override { return std::nullopt; }
    Key waitKey() override { throw SessionEnded{0}; }
    void beep() override {}
};

// A design from entered values, derived as the entry screens derive them.
OpticalDesign designOf(const std::vector<SurfaceValues>& surfaces, double aperture, double fieldAngleDeg) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, fieldAngleDeg);
    return design;
}

OpticalDesign cassegrain() { return designOf({{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5); }

// The launched rays: the whole pupil grid at the field centre and at the field angle.
std::vector<Ray> pupilRays(const OpticalDesign& design) {
    std::vector<Ray> rays;
    for (bool field : {false, true}) {
        for (const PupilSample& sample : PUPIL_SAMPLES) {
            for (double sx : {1.0, -1.0}) {
                for (double sy : {1.0, -1.0}) {
                    Ray ray;
                    if (field)
                        launchFieldRayX(design, ray, -1);
                    else
                        launchAxialRay(ray);
                    ray.x = sx * sample.x * design.semiAperture;
                    ray.y = sy * sample.y * design.semiAperture;
                    rays.push_back(ray);
                }
            }
        }
    }
    return rays;
}

void traceThrough(benchmark::State& bench, OpticalDesign design) {
    setLaunchPlane(design);
    const std::vector<Ray> launched = pupilRays(design);
    std::vector<Ray> traced(launched.size());
    const long allocationsBefore = allocationCount.load();
    for (auto _ : bench) {
        for (size_t i = 0; i < launched.size(); ++i) {
            Ray ray = launched[i];
            traceRay(design, ray, TraceMode::Full);
            traced[i] = ray;
        }
        benchmark::DoNotOptimize(traced.data());
        benchmark::ClobberMemory();
    }
    bench.counters["allocations"] = static_cast<double>(allocationCount.load() - allocationsBefore);
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(launched.size()) * design.surfaceCount);
}

// The pupil points of pupilRays as the launch takes them: field point and position.
struct PupilPoint {
    FieldPoint field;
    double px, py;
};

std::vector<PupilPoint> pupilPoints(const OpticalDesign& design) {
    std::vector<PupilPoint> points;
    for (FieldPoint field : {FieldPoint::Centre, FieldPoint::MinusX})
        for (const PupilSample& sample : PUPIL_SAMPLES)
            for (double sx : {1.0, -1.0})
                for (double sy : {1.0, -1.0})
                    points.push_back({field, sx * sample.x * design.semiAperture, sy * sample.y * design.semiAperture});
    return points;
}

void countRaySurfaces(benchmark::State& bench, const OpticalDesign& design, size_t rays) {
    const double perIteration = static_cast<double>(rays) * design.surfaceCount;
    bench.counters["ray_surfaces/s"] =
        benchmark::Counter(perIteration * static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

// Launch and trace one ray at a time, as Plot, the residual table and the Airy radius do.
void launchAndTrace(benchmark::State& bench, OpticalDesign design) {
    setLaunchPlane(design);
    const std::vector<PupilPoint> points = pupilPoints(design);
    std::vector<Ray> traced(points.size());
    for (auto _ : bench) {
        for (size_t i = 0; i < points.size(); ++i) {
            Ray ray = launchRayAt(design, points[i].field, points[i].px, points[i].py);
            traceRay(design, ray, TraceMode::Full);
            traced[i] = ray;
        }
        benchmark::DoNotOptimize(traced.data());
        benchmark::ClobberMemory();
    }
    countRaySurfaces(bench, design, points.size());
}

// The instruction set Highway dispatches to now: the best of those supported and compiled.
const char* chosenTarget() {
    const int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
    return hwy::TargetName(targets & -targets);
}

// Launch into a batch, then trace the batch; checked once against traceRay bit for bit.
void batchedTrace(benchmark::State& bench, OpticalDesign design) {
    bench.SetLabel(chosenTarget());
    setLaunchPlane(design);
    const std::vector<PupilPoint> points = pupilPoints(design);
    RayBatch batch;
    batch.resize(points.size());
    for (auto _ : bench) {
        for (size_t i = 0; i < points.size(); ++i)
            batch.set(i, launchRayAt(design, points[i].field, points[i].px, points[i].py));
        traceBatch(design, batch, TraceMode::Full);
        benchmark::DoNotOptimize(batch.x.data());
        benchmark::ClobberMemory();
    }
    for (size_t i = 0; i < points.size(); ++i) {
        Ray reference = launchRayAt(design, points[i].field, points[i].px, points[i].py);
        traceRay(design, reference, TraceMode::Full);
        const Ray traced = batch.at(i);
        if (batch.missed[i] || std::memcmp(&reference, &traced, sizeof(Ray)) != 0)
            bench.SkipWithError("batched trace differs from traceRay");
    }
    countRaySurfaces(bench, design, points.size());
}

// The plain port's launch and trace of the same rays, checked once against traceRay bit for bit.
void plainPort(benchmark::State& bench, OpticalDesign design) {
    setLaunchPlane(design);
    const std::vector<PupilPoint> points = pupilPoints(design);
    const std::vector<plain_port::PlainSurface> table = plain_port::surfacesOf(design);
    const double fieldL = design.fieldSin * design.mediumSign[1];
    std::vector<Ray> traced(points.size());
    for (auto _ : bench) {
        for (size_t i = 0; i < points.size(); ++i) {
            const bool field = points[i].field == FieldPoint::MinusX;
            Ray ray{points[i].px, points[i].py, 0, field ? fieldL : 0, 0, field ? design.fieldCos : 1};
            plain_port::trace(table, design.surfaceCount, ray);
            traced[i] = ray;
        }
        benchmark::DoNotOptimize(traced.data());
        benchmark::ClobberMemory();
    }
    for (size_t i = 0; i < points.size(); ++i) {
        Ray reference = launchRayAt(design, points[i].field, points[i].px, points[i].py);
        traceRay(design, reference, TraceMode::Full);
        if (std::memcmp(&reference, &traced[i], sizeof(Ray)) != 0) bench.SkipWithError("plain port differs from traceRay");
    }
    countRaySurfaces(bench, design, points.size());
}

}  // namespace

// Flat mirrors only: a fold at 20 degrees, a flat at 10 degrees and the focal plane.
static void BM_TraceRayPlane(benchmark::State& bench) {
    traceThrough(bench, designOf({{0, 0, 20, 30}, {0, 0, -10, 20}, {0, 0, 0, 0}}, 10, 0.5));
}
BENCHMARK(BM_TraceRayPlane)->Name("TraceRay/plane");

// Spherical primary and secondary, and a spherical focal surface.
static void BM_TraceRaySphere(benchmark::State& bench) {
    traceThrough(bench, designOf({{100, 0, 0, 30}, {-60, 0, 0, 60}, {-80, 0, 0, 0}}, 10, 0.5));
}
BENCHMARK(BM_TraceRaySphere)->Name("TraceRay/sphere");

// Ellipsoid and hyperboloid, tilted, and a tilted conic focal surface.
static void BM_TraceRayConic(benchmark::State& bench) {
    traceThrough(bench, designOf({{100, 0.5, 2, 30}, {-60, 3, 1, 60}, {-80, 2, 1, 0}}, 10, 0.5));
}
BENCHMARK(BM_TraceRayConic)->Name("TraceRay/conic");

static void BM_TraceRayCassegrain(benchmark::State& bench) { traceThrough(bench, cassegrain()); }
BENCHMARK(BM_TraceRayCassegrain)->Name("TraceRay/cassegrain");

static void BM_LaunchAndTraceCassegrain(benchmark::State& bench) { launchAndTrace(bench, cassegrain()); }
BENCHMARK(BM_LaunchAndTraceCassegrain)->Name("LaunchAndTrace/cassegrain");

static void BM_BatchedTraceCassegrain(benchmark::State& bench) { batchedTrace(bench, cassegrain()); }
BENCHMARK(BM_BatchedTraceCassegrain)->Name("BatchedTrace/cassegrain");

// The batched trace held to AVX2 and the narrower sets, as on a processor
// without AVX-512: Highway is told that only those of the machine's sets
// exist while it runs, and is given the whole machine back after.
static void BM_BatchedTraceCassegrainAvx2(benchmark::State& bench) {
    const int64_t supported = hwy::SupportedTargets();
    // Highway numbers wider sets with lower bits: keep AVX2 and the bits above it.
    hwy::SetSupportedTargetsForTest(supported & ~(HWY_AVX2 - 1));
    batchedTrace(bench, cassegrain());
    hwy::SetSupportedTargetsForTest(0);
}
BENCHMARK(BM_BatchedTraceCassegrainAvx2)->Name("BatchedTrace/cassegrain_avx2");

static void BM_PlainPortCassegrain(benchmark::State& bench) { plainPort(bench, cassegrain()); }
BENCHMARK(BM_PlainPortCassegrain)->Name("PlainPort/cassegrain");

// The whole Trace command on the two-mirror system: 23 rays, the paraxial
// trace and the table on the text screen.
static void BM_TraceCommand(benchmark::State& bench) {
    NoKeysPlatform platform;
    ProgramState state(DisplayAdapter::Ega);
    state.platform = &platform;
    state.design = cassegrain();
    for (auto _ : bench) {
        state.menuSelection = TRACE_ITEM_SELECTION;
        benchmark::DoNotOptimize(runTraceCommand(state));
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_TraceCommand)->Name("TraceCommand/cassegrain");
