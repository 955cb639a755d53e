#pragma once
// The trace of many rays at once, vectorised across rays: every ray comes out
// bit for bit as traceRay leaves it (the same operations in the same order,
// no fused multiply-adds), and a ray that misses a surface is marked in
// `missed` while the others go on.
#include <cstddef>
#include <cstdint>

#include "design/optical_design.h"
#include "trace/ray_batch.h"
#include "trace/ray_trace.h"

// Traces every ray of the batch through surfaces 1..surfaceCount. With
// `intersections`, it is resized to hold and receives each ray's
// intersection with each surface. With `sharedLaunch`, every ray starts at
// its own x and y with the z, l, m and n of *sharedLaunch, as the rays of one
// field point do, and the batch's z, l, m and n need not be set.
void traceBatch(const OpticalDesign& design, RayBatch& rays, TraceMode mode,
                BatchIntersections* intersections = nullptr, const Ray* sharedLaunch = nullptr);

// The extent of surface i's intersections (1..surfaceCount) over the rays of
// the batch of `rays` rays flagged in `include` (ray k by bit k % 8 of byte
// k / 8): bit for bit the record widened by those rays one after another in
// their order.
IntersectionExtent intersectionExtent(const BatchIntersections& intersections, size_t rays, int i,
                                      const uint8_t* include);
