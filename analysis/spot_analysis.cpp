#include "analysis/spot_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <numbers>
#include <utility>
#include <vector>

#include "analysis/for_each_index.h"
#include "analysis/pupil_grid.h"
#include "design/optical_design.h"
#include "trace/batched_trace.h"
#include "trace/ray_trace.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#ifndef __EMSCRIPTEN__
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>
#endif

namespace {

// Runs work(b) for b in each of the ranges [first, end) in turn, on up to
// `threads` threads of oneTBB's pool (0: every core), and after(r) for range
// r once its work is done, as a task of its own while the next range's work
// goes on and finished before range r + inFlight begins (so that range may
// reuse what range r wrote); the browser build runs them all in order on its
// one thread.
template <size_t inFlight, typename Work, typename After>
void forEachRangeInTurn(const std::vector<std::pair<size_t, size_t>>& ranges, int threads, Work&& work,
                        After&& after) {
#ifdef __EMSCRIPTEN__
    (void)threads;
    for (size_t r = 0; r < ranges.size(); ++r) {
        for (size_t index = ranges[r].first; index < ranges[r].second; ++index) work(index);
        after(r);
    }
#else
    onThreads(threads, [&] {
        // Range r's after on group r % inFlight.
        tbb::task_group afterwards[inFlight];
        for (size_t r = 0; r < ranges.size(); ++r) {
            afterwards[r % inFlight].wait();
            tbb::parallel_for(tbb::blocked_range<size_t>(ranges[r].first, ranges[r].second, 1),
                              [&](const tbb::blocked_range<size_t>& range) {
                                  for (size_t index = range.begin(); index != range.end(); ++index) work(index);
                              });
            afterwards[r % inFlight].run([&after, r] { after(r); });
        }
        for (tbb::task_group& group : afterwards) group.wait();
    });
#endif
}

// The last x of row j (counted from the centre) that lies in the circle of
// radius `steps`: whole numbers decide, so the rim points are kept exactly.
int rowHalfWidth(int steps, int j) {
    const int room = steps * steps - j * j;
    int half = static_cast<int>(std::sqrt(static_cast<double>(room)));
    while (half * half > room) --half;
    while ((half + 1) * (half + 1) <= room) ++half;
    return half;
}

std::vector<PupilSample> squareGridInCircle(int steps) {
    std::vector<PupilSample> grid;
    for (int j = -steps; j <= steps; ++j) {
        const int half = rowHalfWidth(steps, j);
        for (int i = -half; i <= half; ++i)
            grid.push_back({static_cast<double>(i) / steps, static_cast<double>(j) / steps});
    }
    return grid;
}

std::vector<PupilSample> pointsOnTheRim() {
    std::vector<PupilSample> rim;
    for (int k = 0; k < PUPIL_RIM_POINTS; ++k) {
        const double angle = (2 * std::numbers::pi * k) / PUPIL_RIM_POINTS;
        rim.push_back({std::cos(angle), std::sin(angle)});
    }
    return rim;
}

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
using LandingArray = std::unique_ptr<LandingPoint[], FreeMemory>;

// Room for `points` landing points, left uninitialised. An array of a few
// megabytes or more is placed on the system's 2 MiB pages where it has them:
// a million points then cost 8 page faults rather than 4 000, which the
// threads would otherwise take in turn.
LandingArray landingArray(size_t points) {
    const size_t bytes = std::max<size_t>(points * sizeof(LandingPoint), 1);
    void* memory = nullptr;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    constexpr size_t HUGE_PAGE = size_t{2} << 20;
    if (bytes >= HUGE_PAGE) {
        const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        memory = std::aligned_alloc(HUGE_PAGE, rounded);
        if (memory) madvise(memory, rounded, MADV_HUGEPAGE);
    }
#endif
    if (!memory) memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    return LandingArray(static_cast<LandingPoint*>(memory));
}

// The landing arrays the field points take in turn: enough that a field
// point's statistics are done before its array comes round again, few
// enough to spare the memory of one for each.
constexpr size_t LANDING_ARRAYS = 3;

// Whole rows of cells, at least this many rays, make one block of work.
// The blocks are the same for any number of threads, and their results are
// combined in the grid's order.
constexpr size_t BLOCK_RAYS = 2048;

// The rays of one field point that one block traces: the rows of cells
// firstRow to endRow - 1, which start at cell firstRay of the field's grid,
// or the rim.
struct RayBlock {
    size_t field;  // index into the field points
    bool rim;
    size_t firstRay, rays;
    size_t firstRow = 0, endRow = 0;
};

// What a block leaves besides its grid's landing points: how many landed,
// how many did not, the landing points of the rim, and the footprints its
// landed rays widened.
struct BlockResult {
    size_t landed = 0;
    int lost = 0;
    std::vector<LandingPoint> rim;
    std::vector<MirrorFootprint> footprints;
};

// Widens `footprint` by the intersections another footprint holds, as if
// they had been included one by one after its own.
void includeFootprint(MirrorFootprint& footprint, const MirrorFootprint& later) {
    footprint.points += later.points;
    if (later.xMin < footprint.xMin) footprint.xMin = later.xMin;
    if (later.xMax > footprint.xMax) footprint.xMax = later.xMax;
    if (later.yMin < footprint.yMin) footprint.yMin = later.yMin;
    if (later.yMax > footprint.yMax) footprint.yMax = later.yMax;
    if (later.largestRadiusSquared > footprint.largestRadiusSquared)
        footprint.largestRadiusSquared = later.largestRadiusSquared;
}

class SpotTracer {
public:
    SpotTracer(const OpticalDesign& launchReady, std::vector<FieldPoint> fields, const SpotAnalysisOptions& options)
        : design_(launchReady),
          fields_(std::move(fields)),
          rows_(spotPupilRows(options.gridSteps, options.threads)),
          rim_(pointsOnTheRim()) {
        // Where each row of cells starts in the grid's order of cells.
        rowStarts_.push_back(0);
        for (const std::vector<PupilCell>& row : rows_) rowStarts_.push_back(rowStarts_.back() + row.size());
    }

    // Each field point's rows of cells in blocks, then its rim.
    std::vector<RayBlock> blocks() const {
        std::vector<RayBlock> blocks;
        for (size_t field = 0; field < fields_.size(); ++field) {
            size_t first = 0;
            for (size_t row = 0; row < rows_.size(); ++row) {
                const size_t firstRay = rowStarts_[first];
                const size_t rays = rowStarts_[row + 1] - firstRay;
                if (rays < BLOCK_RAYS && row + 1 < rows_.size()) continue;
                blocks.push_back({field, false, firstRay, rays, first, row + 1});
                first = row + 1;
            }
            blocks.push_back({field, true, 0, rim_.size()});
        }
        return blocks;
    }

    // Traces the block's rays as the plot launches them and writes the
    // landing points of a grid block, weighted by their cells, to `landed`
    // in the grid's order, and those of the rim to the result. The focal
    // surface is not turned back out of its tilt: x and y stay in its own frame.
    BlockResult trace(const RayBlock& block, LandingPoint* landed) const {
        // Each thread keeps its batch from block to block.
        thread_local RayBatch batch;
        thread_local BatchIntersections batchIntersections;
        RayBatch& rays = batch;
        BatchIntersections& intersections = batchIntersections;
        rays.resize(block.rays);
        // The launch leaves x and y to the pupil point: launched once, the
        // rest shared by the block's rays.
        const Ray launched = launchRayAt(design_, fields_[block.field], 0, 0);
        const double semiAperture = design_.semiAperture;
        thread_local std::vector<double> cellWeights;
        std::vector<double>& weights = cellWeights;
        weights.clear();
        if (block.rim) {
            for (size_t k = 0; k < block.rays; ++k) {
                rays.x[k] = rim_[k].x * semiAperture;
                rays.y[k] = rim_[k].y * semiAperture;
            }
        } else {
            size_t k = 0;
            for (size_t row = block.firstRow; row < block.endRow; ++row)
                for (const PupilCell& cell : rows_[row]) {
                    rays.x[k] = cell.x * semiAperture;
                    rays.y[k] = cell.y * semiAperture;
                    weights.push_back(cell.weight);
                    ++k;
                }
        }
        traceBatch(design_, rays, TraceMode::LastSurfaceFrame, &intersections, &launched);

        // A ray that missed a surface or landed at no finite position is
        // lost; the others are flagged, a bit a ray, for the footprints.
        const size_t size = rays.size();
        thread_local std::vector<uint8_t> landsBits;
        std::vector<uint8_t>& lands = landsBits;
        lands.assign((size + 7) / 8, 0);
        BlockResult result;
        for (size_t k = 0; k < size; ++k) {
            const double x = rays.x[k];
            const double y = rays.y[k];
            if (rays.missed[k] || !std::isfinite(x) || !std::isfinite(y)) {
                ++result.lost;
                continue;
            }
            lands[k / 8] = static_cast<uint8_t>(lands[k / 8] | (1u << (k % 8)));
            if (block.rim)
                result.rim.push_back({x, y});
            else
                landed[result.landed++] = {x, y, weights[k]};
        }
        // Each footprint as if widened ray after ray in order by the landed rays.
        for (int i = 1; i < design_.surfaceCount; ++i) {
            const IntersectionExtent extent = intersectionExtent(intersections, size, i, lands.data());
            result.footprints.push_back({i, extent.points, extent.xMin, extent.xMax, extent.yMin, extent.yMax,
                                         extent.largestRadiusSquared});
        }
        return result;
    }

private:
    const OpticalDesign& design_;
    std::vector<FieldPoint> fields_;
    std::vector<std::vector<PupilCell>> rows_;
    std::vector<size_t> rowStarts_;  // index row: the row's first cell in the grid's order; rows: the end
    std::vector<PupilSample> rim_;
};

}  // namespace

const std::vector<PupilSample>& densePupilGrid() {
    static const std::vector<PupilSample> grid = squareGridInCircle(PUPIL_GRID_STEPS);
    return grid;
}

std::vector<std::vector<PupilCell>> spotPupilRows(int steps, int threads) {
    return areaExactPupilRows(2 * steps + 1, threads);
}

const std::vector<PupilSample>& pupilRim() {
    static const std::vector<PupilSample> rim = pointsOnTheRim();
    return rim;
}

std::optional<SpotAnalysis> analyseSpots(const OpticalDesign& design, const SpotAnalysisOptions& options) {
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& launchReady = *placed;
    std::vector<FieldPoint> fields = {FieldPoint::Centre};
    if (design.fieldSin != 0)
        fields.insert(fields.end(), {FieldPoint::MinusX, FieldPoint::PlusX, FieldPoint::Y, FieldPoint::MirroredY});
    const SpotTracer tracer(launchReady, fields, options);
    const std::vector<RayBlock> blocks = tracer.blocks();
    // Each grid block writes its landing points from its first ray's place
    // in its field's array; the points are closed up in order afterwards.
    // LANDING_ARRAYS arrays serve the field points in turn: a field point's
    // statistics are worked out while the next ones are traced, and done
    // before its array is needed again. The arrays are left uninitialised,
    // so that the threads that fill them are the first to touch their pages.
    size_t gridRays = 0;
    for (const RayBlock& block : blocks)
        if (!block.rim && block.field == 0) gridRays += block.rays;
    std::vector<LandingArray> landed;
    for (size_t f = 0; f < std::min(fields.size(), LANDING_ARRAYS); ++f) landed.push_back(landingArray(gridRays));
    std::vector<BlockResult> results(blocks.size());

    // Each field point's statistics from its grid's landing points in the
    // grid's order, each weighted by its cell's area inside the pupil; the
    // rim rays, which stand for no area, only reach the geometric radius and
    // the footprints. They are worked out while the next field point's rays
    // are traced.
    SpotAnalysis analysis;
    analysis.spots.resize(fields.size());
    auto workOutSpot = [&](size_t field) {
        LandingPoint* points = landed[field % LANDING_ARRAYS].get();
        size_t end = 0;
        int lost = 0;
        std::span<const LandingPoint> rim;
        for (size_t b = 0; b < blocks.size(); ++b) {
            if (blocks[b].field != field) continue;
            if (blocks[b].rim) {
                rim = results[b].rim;
                continue;
            }
            const LandingPoint* from = points + blocks[b].firstRay;
            // Until a ray is lost the points are already in their place.
            if (from != points + end) std::copy(from, from + results[b].landed, points + end);
            end += results[b].landed;
            lost += results[b].lost;
        }
        analysis.spots[field] = {fields[field],
                                 spotStatistics(std::span<const LandingPoint>(points, end), lost, rim)};
    };
    // The blocks of each field point, which follow one another.
    std::vector<std::pair<size_t, size_t>> fieldBlocks(fields.size(), {blocks.size(), 0});
    for (size_t b = 0; b < blocks.size(); ++b) {
        auto& [first, end] = fieldBlocks[blocks[b].field];
        first = std::min(first, b);
        end = b + 1;
    }
    forEachRangeInTurn<LANDING_ARRAYS>(
        fieldBlocks, options.threads,
        [&](size_t b) {
            const RayBlock& block = blocks[b];
            LandingPoint* landing = block.rim ? nullptr : landed[block.field % LANDING_ARRAYS].get() + block.firstRay;
            results[b] = tracer.trace(block, landing);
        },
        workOutSpot);

    // The footprints widen in the order of the blocks: field after field, its grid, then its rim.
    for (int i = 1; i < design.surfaceCount; ++i) analysis.footprints.push_back(MirrorFootprint{.surface = i});
    for (const BlockResult& result : results)
        for (size_t f = 0; f < analysis.footprints.size(); ++f)
            includeFootprint(analysis.footprints[f], result.footprints[f]);

    return analysis;
}
