// The pace of a watched run: pausing, speeds within their limits, steps only while paused.

#include "watch_pace.h"

#include <gtest/gtest.h>

using desktop::WatchPace;
using Key = WatchPace::Key;

TEST(WatchPace, SpeedsDoubleAndHalveWithinTheirLimits) {
    WatchPace pace;
    EXPECT_EQ(pace.rate(), 1);
    EXPECT_EQ(pace.press(Key::Faster), "SPEED X2");
    // Together with the press above, seven doublings from 1; only the final rate is checked, so
    // presses at the limit must leave it unchanged.
    for (int i = 0; i < 6; ++i) pace.press(Key::Faster);
    EXPECT_EQ(pace.rate(), WatchPace::kFastest);
    EXPECT_EQ(pace.press(Key::Faster), "") << "no faster than the fastest";
    for (int i = 0; i < 10; ++i) pace.press(Key::Slower);
    EXPECT_EQ(pace.rate(), WatchPace::kSlowest);
    // One doubling from the slowest rate gives 0.5, which pins that limit at a quarter.
    EXPECT_EQ(pace.press(Key::Faster), "SPEED X0.5");
}

TEST(WatchPace, StepsAreTakenOnlyWhilePaused) {
    WatchPace pace;
    pace.press(Key::Step);
    EXPECT_FALSE(pace.takeStep()) << "playing: a step is nothing";
    EXPECT_EQ(pace.press(Key::PauseOrPlay), "PAUSED - SPACE PLAYS ON, N STEPS A FRAME");
    EXPECT_EQ(pace.rate(), 0);
    // Steps queue up: two presses allow exactly two takes, and the press made while playing must
    // not surface as a third.
    pace.press(Key::Step);
    pace.press(Key::Step);
    EXPECT_TRUE(pace.takeStep());
    EXPECT_TRUE(pace.takeStep());
    EXPECT_FALSE(pace.takeStep());
    EXPECT_EQ(pace.press(Key::PauseOrPlay), "SPEED X1");
    EXPECT_EQ(pace.rate(), 1);
}
