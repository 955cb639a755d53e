#pragma once
// The rays of a spot diagram as data: for each ray its pass and where it lands
// on the focal plane. The drawing, the Escape poll and the pixels belong to the
// caller, which sees each ray right after its trace.
#include <functional>

#include "trace/ray_trace.h"

struct OpticalDesign;

// How a step of the plot ended: drawn, or Escape stopped the plot.
enum class PlotStep { Completed, PlotAbort };

// The ray of the field point started at pupil (px, py) (launchRayAt), traced
// to the focal plane as the spot diagram traces it: only x and y of the result
// are valid. `launchReady` has its launch plane set (withLaunchPlane); a ray
// that misses a surface throws TraceFailure.
Ray traceSpotRay(const OpticalDesign& launchReady, FieldPoint field, double px, double py);

// The passes of a spot diagram; each draws its own way.
enum class SpotPass {
    Centre,          // the field centre
    MinusXField,     // the - x field of a tilted system: the left spot
    PlusXField,      // the + x field: the right spot
    YField,          // the y field over the whole pupil: the lower spot and its mirror above
    MirroredFields,  // the - x field of an untilted system, standing for all four field spots
};

FieldPoint fieldPointOf(SpotPass pass);

// One traced ray: the chief ray of a pass (its spot's reference) or a pupil sample.
struct SpotSample {
    SpotPass pass;
    bool chief;
    double x, y;  // landing position on the focal plane
};

// Traces the spot diagram's rays in drawing order, each pass its chief ray
// first, and hands each ray to `visit` right after its trace. A PlotAbort from
// `visit` ends the tracing at once and is returned. The design is read only;
// a ray that misses a surface throws TraceFailure.
PlotStep traceSpotSamples(const OpticalDesign& design, const std::function<PlotStep(const SpotSample&)>& visit);
