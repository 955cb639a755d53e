/*
 * Picks the plot centre, scales and shifts for a screen mode; a mode without its own case gets the
 * 640x350 values.
 */
#include "plot/plot_state.h"

#include "platform/pc_display.h"

DisplayProfile displayProfileFor(int16_t screenMode) {
    switch (screenMode) {
        case MODE_720X348:
            return {.plotCentreX = 360, .plotCentreY = 161, .plotScaleX = 53000.0f, .plotScaleY = 35000.0f,
                    .plotShiftX = 148, .plotShiftY = 93};
        case MODE_640X200:
            // pixelAspect divides plotScaleY by plotScaleX, here 20000 / 45000, about 0.44.
            return {.plotCentreX = 320, .plotCentreY = 92, .plotScaleX = 45000.0f, .plotScaleY = 20000.0f,
                    .plotShiftX = 120, .plotShiftY = 53};
        default:  // the 640x350 modes
            return {.plotCentreX = 320, .plotCentreY = 161, .plotScaleX = 45000.0f, .plotScaleY = 35000.0f,
                    .plotShiftX = 120, .plotShiftY = 93};
    }
}
