#pragma once

class PcDisplay;

// The white boxes of the residual table: the field-centre and focal-plane boxes
// (the foreground is left white), and the two field-edge boxes (the foreground
// is set back to light grey).
void drawCentreFrames(PcDisplay& display);
void drawFieldFrames(PcDisplay& display);
