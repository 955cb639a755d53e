#pragma once

struct OpticalDesign;

// Moves the focal plane to bestFocus and tilts it by bestTilt, the values the
// last residual table left in the design, entered values and display copies included.
void applyBestFocus(OpticalDesign& design);
