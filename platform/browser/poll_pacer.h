#pragma once

// Spaces out the looks of a command's key polls at the clock and at the
// browser's input queue, which are calls out of the program that cost more
// than a plot's ray: one look every so many polls, that number set from the
// time between the last two looks so that looks come about a millisecond
// apart. It may at most double from one look to the next, and shrinks at
// once when polls slow down.
class PollPacer {
public:
    static constexpr double LOOK_INTERVAL_MS = 1;

    // Counts a poll: true when it is to look.
    bool lookDue() { return --pollsLeft_ <= 0; }
    // A look made at nowMs (the clock's milliseconds) sets when the next is due.
    void looked(double nowMs);
    // After the program waited or let the page run: the next poll looks, and
    // the time till then, which is not the polls', sets nothing.
    void restart();
    long pollsPerLook() const { return pollsPerLook_; }

private:
    static constexpr long MOST_POLLS_PER_LOOK = 1L << 24;

    long pollsPerLook_ = 1;
    long pollsLeft_ = 1;
    bool measuring_ = false;  // whether the time since lookedMs_ is that of pollsPerLook_ polls
    double lookedMs_ = 0;
};
