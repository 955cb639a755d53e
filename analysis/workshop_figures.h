#pragma once
// The figures a telescope maker asks for by name: how large to make each
// mirror and where its centre lies, the central obstruction or the
// clearance of an unobstructed design, how much of the field is fully lit,
// and the focal length and ratio from the paraxial and from the marginal
// rays. Computed from a design it leaves untouched, for the report to print.
#include <optional>
#include <vector>

#include "analysis/pupil_obstruction.h"
#include "analysis/spot_analysis.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// The size a mirror must be made to take every ray of the field (the rays on
// the pupil's rim at the centre and the four field edges).
struct MirrorSize {
    int surface = 0;
    // The smallest round mirror about the footprint's centre that holds it.
    double diameter = 0;
    // A tilted flat is an elliptical flat, round seen along the axis: its
    // axes. For any other mirror both equal the diameter.
    double minorAxis = 0;
    double majorAxis = 0;
    bool ellipticalFlat = false;
    // From where the axis meets the mirror (its vertex) to the footprint's centre.
    double offset = 0;
    MirrorOutline outline;  // the mirror as large as its footprint
};

// A mirror made smaller than its footprint, such as a stock diagonal: its
// diameter, for an elliptical flat its minor axis. It keeps the footprint's centre.
struct StockMirror {
    int surface = 0;
    double diameter = 0;
};

struct Obstruction {
    // The width of the shadow across the beam, over the aperture.
    double diameterFraction = 0;
    // The share of the incoming beam's rays that the shadow takes.
    double areaFraction = 0;
};

// How much of the full beam of a field point reaches the focal surface past
// the mirrors as made, and the light lost in magnitudes, -2.5 log10 of that.
struct FieldIllumination {
    FieldPoint field = FieldPoint::Centre;
    double fraction = 0;
    std::optional<double> lightLossMagnitudes;  // nothing when no light arrives
};

struct WorkshopFigures {
    std::vector<MirrorSize> mirrors;  // surfaces 1 to the last mirror
    // The shadow of the mirrors that stand in the incoming beam of the field
    // centre; nothing when none does.
    std::optional<Obstruction> obstruction;
    // Without an obstruction: the smallest distance over the field points
    // between the incoming beam and the mirrors and the focal surface in front
    // of surface 1 that stand beside it (negative when one reaches into it);
    // nothing when none stands in front.
    std::optional<double> clearance;
    std::vector<FieldIllumination> illumination;  // the report's field points
    // Diameters on the focal surface of the field lit fully and lit to 75 %
    // at least, over the four field directions; nothing when the mirrors
    // light a field of MAX_FIELD_ANGLE or more.
    std::optional<double> fullyIlluminatedField;
    std::optional<double> illuminated75Field;
    // The effective focal length as the beam's height over the sine of its
    // slope at the focus (the height square to the beam: D·cos(tilt) in the
    // plane of the tilts for a tilted surface 1), averaged over the sagittal
    // and the tangential rays, from near-axis rays and from the marginal
    // rays; the focal ratio is it over the aperture. Nothing when the design
    // does not trace so far.
    std::optional<double> focalLengthParaxial;
    std::optional<double> focalRatioParaxial;
    std::optional<double> focalLengthMarginal;
    std::optional<double> focalRatioMarginal;
};

// The widest field semi-angle, in degrees, that the lit fields are sought in.
constexpr double MAX_FIELD_ANGLE = 10;

// Pupil cells from the centre to the rim of the area-exact grid the
// obstruction's area is taken over (analysis/mirror_shadows.h).
constexpr int OBSTRUCTION_GRID_STEPS = 200;

// The clearance sampling of the design's field points (the centre alone
// without a field angle), the rims taken at rimPoints each; the workshop
// figures take a degree apart.
ClearanceSampling fieldClearanceSampling(const OpticalDesign& design, int rimPoints = PUPIL_RIM_POINTS);

// The clearance of the incoming beams of the sampling's field points from
// every surface after surface 1, mirrors and focal surface, each as large as
// the footprint of the same field points' rim rays: the workshop figures'
// clearance of an unobstructed design (which they find with the mirrors as
// made), and negative when a surface stands in a beam. Nothing when the
// design does not trace or no such surface stands in front of surface 1.
std::optional<double> incomingBeamClearance(const OpticalDesign& design, const ClearanceSampling& sampling);

// The figures of the design, with the stock mirrors in place of the
// footprints' sizes where given, traced on up to `threads` threads (0: every
// core) with the same figures for any number. Nothing when the launch plane
// cannot be placed or the design has no mirror.
std::optional<WorkshopFigures> computeWorkshopFigures(const OpticalDesign& design,
                                                      const std::vector<StockMirror>& stock = {}, int threads = 0);

// The mirrors, surfaces 1 to the last mirror, as computeWorkshopFigures
// makes them without stock mirrors (MirrorSize::outline): the outlines whose
// shadows the wavefront's pupil sees, found on up to `threads` threads. The
// design must be ready to launch.
std::vector<MirrorOutline> mirrorsAsMade(const OpticalDesign& launchReady, int threads);
