// How often the page's key polls look at the clock and the input queue: at
// the first poll after a wait, then about once a millisecond however fast
// or slow the polls come.
#include "platform/browser/poll_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Polls each costing pollMs on the clock; gives the times of the looks.
std::vector<double> looksOver(PollPacer& pacer, double& clockMs, int polls, double pollMs) {
    std::vector<double> looks;
    for (int i = 0; i < polls; ++i) {
        clockMs += pollMs;
        if (!pacer.lookDue()) continue;
        pacer.looked(clockMs);
        looks.push_back(clockMs);
    }
    return looks;
}

TEST(PollPacer, QuickPollsLookAboutOnceAMillisecondAfterDoublingUpToIt) {
    PollPacer pacer;
    double clockMs = 0;
    const std::vector<double> looks = looksOver(pacer, clockMs, 200000, 0.001);  // 200 ms of polls
    ASSERT_GE(looks.size(), 100u);
    ASSERT_LE(looks.size(), 400u);
    EXPECT_EQ(looks.front(), 0.001);  // the first poll looks
    for (size_t i = 20; i < looks.size(); ++i) {
        EXPECT_LE(looks[i] - looks[i - 1], PollPacer::LOOK_INTERVAL_MS + 1e-9) << "look " << i;
        EXPECT_GE(looks[i] - looks[i - 1], PollPacer::LOOK_INTERVAL_MS / 2) << "look " << i;
    }
}

TEST(PollPacer, PollsThatSlowDownShrinkTheSpacingAtTheNextLook) {
    PollPacer pacer;
    double clockMs = 0;
    looksOver(pacer, clockMs, 100000, 0.001);
    ASSERT_GE(pacer.pollsPerLook(), 500);
    // A hundred times slower: one late look, then a millisecond apart again.
    const std::vector<double> looks = looksOver(pacer, clockMs, 2000, 0.1);
    ASSERT_GE(looks.size(), 10u);
    for (size_t i = 2; i < looks.size(); ++i) EXPECT_LE(looks[i] - looks[i - 1], PollPacer::LOOK_INTERVAL_MS + 1e-9);
    // Polls slower than the interval look every time.
    looksOver(pacer, clockMs, 10, 3);
    EXPECT_EQ(pacer.pollsPerLook(), 1);
}

TEST(PollPacer, AfterARestartTheNextPollLooksAndThePauseSetsNothing) {
    PollPacer pacer;
    double clockMs = 0;
    looksOver(pacer, clockMs, 100000, 0.001);
    const long learned = pacer.pollsPerLook();
    pacer.restart();
    clockMs += 500;  // the program waited for a key
    ASSERT_TRUE(pacer.lookDue());
    pacer.looked(clockMs);
    EXPECT_EQ(pacer.pollsPerLook(), learned);
}

TEST(PollPacer, AClockThatShowsNoTimePassingDoublesTheSpacing) {
    PollPacer pacer;
    double clockMs = 0;
    const std::vector<double> looks = looksOver(pacer, clockMs, 1000, 0);
    EXPECT_EQ(pacer.pollsPerLook(), 512);
    EXPECT_EQ(looks.size(), 10u);  // after 1, 2, 4, ... 512 polls
}

}  // namespace
