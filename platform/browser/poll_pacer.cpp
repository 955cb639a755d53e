/*
 * Sets how many polls pass between looks, scaling the last count by the time it took.
 */
#include "platform/browser/poll_pacer.h"

#include <algorithm>
#include <cmath>

void PollPacer::looked(double nowMs) {
    if (measuring_) {
        const double elapsedMs = nowMs - lookedMs_;
        // A coarse clock can show no time passing: the polls were quick.
        const double polls = static_cast<double>(pollsPerLook_);
        const double fitting = elapsedMs > 0 ? std::floor(polls * LOOK_INTERVAL_MS / elapsedMs) : 2 * polls;
        // Eight polls in 2 ms give 4; in 0.1 ms they would give 80, held to 16.
        pollsPerLook_ = static_cast<long>(std::clamp(fitting, 1.0, std::min(2 * polls, double{MOST_POLLS_PER_LOOK})));
    }
    measuring_ = true;
    lookedMs_ = nowMs;
    pollsLeft_ = pollsPerLook_;
}

void PollPacer::restart() {
    measuring_ = false;
    pollsLeft_ = 1;
}
