#pragma once
// The shadow of a later mirror on the incoming light: a mirror that stands in
// the beam before the light reaches it (a Newtonian's diagonal, a
// Cassegrain's secondary), taken as large as its footprint, stops the rays
// that cross it on the way in. The footprint is the convex hull of the points
// where the rims of the analysed field points' beams meet the mirror, in its
// own frame. On the way in the light is parallel, so a mirror's shadow is the
// outline carried along the light onto the launch plane: each pupil cell
// loses the exact share of its area that the shadow covers. Between two
// mirrors a ray is stopped where it crosses a later mirror's surface (one
// step from the tangent plane to the sag there) inside its outline.
#include <vector>

#include "analysis/wavefront_geometry.h"

struct OpticalDesign;

// A footprint's outline in the surface's own x and y, counter-clockwise.
struct FootprintOutline {
    int surface = 0;
    std::vector<SpacePoint> corners;  // z unused
};

// Widens the outlines of surfaces 2 .. the last mirror with one rim ray's
// intersections (points[i - 1] in surface i's own frame).
struct FootprintCollector {
    std::vector<std::vector<SpacePoint>> points;  // per surface 2 .. last mirror
};
FootprintCollector startFootprints(const OpticalDesign& design);
void collectFootprint(FootprintCollector& collector, const std::vector<SpacePoint>& localPoints);
std::vector<FootprintOutline> footprintOutlines(const FootprintCollector& collector);

// A mirror's shadow on the launch plane, in units of the pupil radius
// (x and y of surface 1's frame), counter-clockwise.
struct PupilShadow {
    int surface = 0;
    std::vector<SpacePoint> corners;  // z unused
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The shadows of the mirrors that stand in the light coming in along `incoming`.
std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const std::vector<SurfaceFrame3>& frames,
                                         const std::vector<FootprintOutline>& outlines, const SpacePoint& incoming);

// The share of the pupil cell [x0, x0 + d] × [y0, y0 + d] that the shadows cover.
double shadowedShare(const std::vector<PupilShadow>& shadows, double x0, double y0, double d);

// Whether the ray, through the points it met in space (surface 1 .. last),
// crosses a mirror's outline between two surfaces it meets before that mirror.
bool stoppedBetweenMirrors(const OpticalDesign& design, const std::vector<SurfaceFrame3>& frames,
                           const std::vector<FootprintOutline>& outlines, const std::vector<SpacePoint>& globalPoints);
