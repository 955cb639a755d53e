#include "trace/trace_loop.h"

void traceRay(const OpticalDesign& design, Ray& ray, TraceMode mode) {
    traceRayVisiting(design, ray, mode, IgnoreIntersections{});
}
