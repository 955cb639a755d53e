/*
 * Sends a ring of rays from the pupil's edge through the system for each field point and sorts
 * their local x and y by the mirror they strike.
 */
#include "analysis/field_footprints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/spot_figures.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

std::optional<std::vector<FieldFootprint>> computeFieldFootprints(const OpticalDesign& design) {
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& launchReady = *placed;
    // The last surface is the focal plane, so three surfaces give two mirrors; an empty design
    // gives 0, not -1.
    const int mirrors = std::max(design.surfaceCount - 1, 0);
    std::vector<FieldFootprint> footprints;
    for (const FieldPoint field : reportFieldPoints(design)) {
        FieldFootprint footprint;
        footprint.field = field;
        footprint.rims.resize(static_cast<size_t>(mirrors));
        for (int k = 0; k < FOOTPRINT_RIM_RAYS; ++k) {
            // Steps of 5 degrees: k = 18 launches at x near 0, y = semiAperture.
            const double angle = (2 * std::numbers::pi * k) / FOOTPRINT_RIM_RAYS;
            Ray ray = launchRayAt(launchReady, field, std::cos(angle) * launchReady.semiAperture,
                                  std::sin(angle) * launchReady.semiAperture);
            // A failed ray keeps its earlier points, so a point's index in a rim need not equal k.
            try {
                traceRayVisiting(launchReady, ray, TraceMode::Full, [&](int i, const Ray& at) {
                    if (i <= mirrors) footprint.rims[static_cast<size_t>(i - 1)].push_back({at.x, at.y});
                });
            } catch (const TraceFailure&) {
            }
        }
        footprints.push_back(std::move(footprint));
    }
    return footprints;
}
