#include "trace/trace_loop.h"

// GCC's straight-line vectoriser would load the ray in 16-byte pairs only to
// split each pair into its fields again for the loop; loaded field by field,
// the ray goes straight into the registers the loop uses.
#if defined(__GNUC__) && !defined(__clang__)
#define LOADS_FIELD_BY_FIELD __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define LOADS_FIELD_BY_FIELD
#endif

LOADS_FIELD_BY_FIELD void traceRay(const OpticalDesign& design, Ray& ray, TraceMode mode) {
    Ray traced = ray;
    traceRayVisiting(design, traced, mode, IgnoreIntersections{});
    storeInPairs(ray, traced);
}
