#pragma once
#include <optional>

#include "analysis/wavelength.h"

struct OpticalDesign;

// The radius of the first dark ring of the Airy disk on the focal plane:
// 1.22 wavelengths (in design units) times the focal ratio, from the exit
// components of the two axial marginal rays; its sign only mirrors the ring.
// None when the light leaves the system parallel. The design is read only; a
// marginal ray that misses a surface throws TraceFailure.
std::optional<double> airyRadius(const OpticalDesign& design, double wavelength = DEFAULT_WAVELENGTH_INCH);
