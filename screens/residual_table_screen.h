#pragma once

class PcDisplay;
struct ResidualTable;

// The white boxes of the residual table: the field-centre and focal-plane boxes
// (the foreground is left white), and the two field-edge boxes (the foreground
// is set back to light grey).
void drawCentreFrames(PcDisplay& display);
void drawFieldFrames(PcDisplay& display);

// Prints the table on the cleared text screen, step by step up to the step
// the computation reached; a value that is not finite ends the printing.
void printResidualTable(PcDisplay& display, const ResidualTable& table);
