#include "platform/browser/poll_pacer.h"

#include <algorithm>
#include <cmath>

void PollPacer::looked(double nowMs) {
    if (measuring_) {
        const double elapsedMs = nowMs - lookedMs_;
        // A coarse clock can show no time passing: the polls were quick.
        const double fitting = elapsedMs > 0 ? std::floor(static_cast<double>(pollsPerLook_) * LOOK_INTERVAL_MS / elapsedMs)
                                             : static_cast<double>(MOST_POLLS_PER_LOOK);
        pollsPerLook_ = static_cast<long>(std::clamp(fitting, 1.0, static_cast<double>(std::min(2 * pollsPerLook_, MOST_POLLS_PER_LOOK))));
    }
    measuring_ = true;
    lookedMs_ = nowMs;
    pollsLeft_ = pollsPerLook_;
}

void PollPacer::restart() {
    measuring_ = false;
    pollsLeft_ = 1;
}
