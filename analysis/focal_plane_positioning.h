#pragma once

struct OpticalDesign;
struct ResidualTable;

// Keeps what Focus applies from a residual table: bestFocus once the table
// reached the field centre's marginal foci, bestTilt only from a table that
// reached the image tilt, which takes a field angle. A value the table did
// not reach keeps the one of an earlier table.
void keepBestFocus(OpticalDesign& design, const ResidualTable& table);

// Moves the focal plane to bestFocus and tilts it by bestTilt, entered values
// and display copies included.
void applyBestFocus(OpticalDesign& design);
