// The browser's step clock: about 60 steps a second from animation frames at
// any display rate, and no burst of catching up after the browser stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "step_clock.h"

namespace {

struct Display {
    double hz;
    double jitter_ms;  // frames arrive up to this early or late, never drifting
};

struct FrameRun {
    int steps = 0;
    int most_in_a_frame = 0;
    int frames_with_none = 0;
};

// Frames of a display for `seconds`, each stamped within ±jitter of its
// ideal time, fed to a fresh clock.
FrameRun play(const Display& display, double seconds) {
    StepClock clock;
    FrameRun run;
    const int frames = static_cast<int>(seconds * display.hz);
    for (int frame = 0; frame <= frames; ++frame) {
        // A fixed, repeatable wobble: -1, -1/3, +1/3, +1 times the jitter.
        const double wobble = display.jitter_ms * (2.0 * (frame % 4) / 3.0 - 1.0);
        const int steps = clock.steps_due(1000.0 + frame * 1000.0 / display.hz + wobble);
        run.steps += steps;
        run.most_in_a_frame = std::max(run.most_in_a_frame, steps);
        run.frames_with_none += steps == 0 ? 1 : 0;
    }
    return run;
}

TEST(StepClock, SixtyStepsASecondAtEveryDisplayRate) {
    const Display displays[] = {{30, 1.0}, {50, 1.0}, {59.94, 0.5}, {60, 0.0}, {60, 1.5}, {75, 1.0},
                                {120, 1.0}, {144, 1.0}, {240, 0.5}};
    for (const Display& display : displays) {
        SCOPED_TRACE(testing::Message() << display.hz << " Hz, jitter " << display.jitter_ms << " ms");
        const FrameRun run = play(display, 20.0);
        EXPECT_NEAR(run.steps, 20 * 60, 2);
        // Never more steps in one frame than the frame's share, rounded up.
        EXPECT_LE(run.most_in_a_frame, static_cast<int>(std::ceil(60.0 / display.hz)));
    }
}

TEST(StepClock, ASixtyHertzDisplayGetsOneStepInEveryFrameDespiteJitter) {
    const FrameRun run = play({60, 1.5}, 10.0);
    EXPECT_EQ(run.frames_with_none, 0);
    EXPECT_EQ(run.most_in_a_frame, 1);
}

TEST(StepClock, TheFirstFrameTakesOneStep) {
    StepClock clock;
    EXPECT_EQ(clock.steps_due(123456.0), 1);
    EXPECT_EQ(clock.steps_due(123456.0 + StepClock::STEP_MS), 1);
}

TEST(StepClock, AStallIsNotMadeUp) {
    StepClock clock;
    double now = 0.0;
    clock.steps_due(now);
    // A tab in the background for five seconds, then frames again.
    now += 5000.0;
    EXPECT_EQ(clock.steps_due(now), StepClock::MAX_STEPS_PER_FRAME);
    int after = 0;
    for (int frame = 0; frame < 60; ++frame) {
        now += StepClock::STEP_MS;
        const int steps = clock.steps_due(now);
        EXPECT_EQ(steps, 1) << "frame " << frame << " after the stall";
        after += steps;
    }
    EXPECT_EQ(after, 60);
}

TEST(StepClock, TimeThatStandsStillOrRunsBackTakesNoStep) {
    StepClock clock;
    clock.steps_due(1000.0);
    EXPECT_EQ(clock.steps_due(1000.0), 0);
    EXPECT_EQ(clock.steps_due(900.0), 0);
    // Going back does not make the next real frame owe more.
    EXPECT_EQ(clock.steps_due(900.0 + StepClock::STEP_MS), 1);
}

}  // namespace
