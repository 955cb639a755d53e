/*
 * Traces two lines of pupil points for each field point and records where each ray lands relative
 * to the chief ray. The launch plane is placed once, on a copy of the design that all the traces
 * share. A failed chief ray ends its own fan only, and a failed fan ray costs one value.
 */
#include "analysis/ray_fans.h"

#include <cmath>

#include "analysis/spot_figures.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

namespace {

// Whether the field's direction is y, the pupil's and the image's.
bool alongY(FieldPoint field) { return field == FieldPoint::Y || field == FieldPoint::MirroredY; }

RayFan traceFan(const OpticalDesign& launchReady, FieldPoint field) {
    RayFan fan;
    fan.field = field;
    auto land = [&](double px, double py) {
        Ray ray = launchRayAt(launchReady, field, px, py);
        traceRay(launchReady, ray, TraceMode::LastSurfaceFrame);
        return ray;
    };
    Ray chief;
    try {
        chief = land(0, 0);
    } catch (const TraceFailure& failure) {
        fan.chiefFailure = failure.kind;
        return fan;
    }
    const double semiAperture = launchReady.semiAperture;
    const bool y = alongY(field);
    for (int k = 0; k < RAY_FAN_POINTS; ++k) {
        // k = 0, 20 and 40 give p = -1, 0 and 1; the middle point repeats the chief ray.
        const double p = -1 + (2.0 * k) / (RAY_FAN_POINTS - 1);
        fan.pupil.push_back(p);
        const double h = p * semiAperture;
        double tangential = NAN;
        double sagittal = NAN;
        // Each ray has its own try, so a tangential failure leaves the sagittal value standing.
        try {
            const Ray t = y ? land(0, h) : land(h, 0);
            tangential = y ? t.y - chief.y : t.x - chief.x;
        } catch (const TraceFailure&) {
        }
        try {
            const Ray s = y ? land(h, 0) : land(0, h);
            sagittal = y ? s.x - chief.x : s.y - chief.y;
        } catch (const TraceFailure&) {
        }
        // Failed rays still push NaN, keeping both lists in step with pupil; infinities become NaN
        // too.
        fan.tangential.push_back(std::isfinite(tangential) ? tangential : NAN);
        fan.sagittal.push_back(std::isfinite(sagittal) ? sagittal : NAN);
    }
    return fan;
}

}  // namespace

std::optional<std::vector<RayFan>> computeRayFans(const OpticalDesign& design) {
    const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
    if (!placed) return std::nullopt;
    const OpticalDesign& launchReady = *placed;
    std::vector<RayFan> fans;
    for (const FieldPoint field : reportFieldPoints(design)) fans.push_back(traceFan(launchReady, field));
    return fans;
}
