#include "plot/plot_state.h"

#include "platform/pc_display.h"

DisplayProfile displayProfileFor(int16_t screenMode) {
    switch (screenMode) {
        case MODE_720X348: return {360, 161, 53000.0f, 35000.0f, 148, 93};
        case MODE_640X200: return {320, 92, 45000.0f, 20000.0f, 120, 53};
        default: return {320, 161, 45000.0f, 35000.0f, 120, 93};
    }
}
