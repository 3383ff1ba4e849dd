// How many steps of the game are due at each of the browser's animation
// frames.
//
// The browser calls the game once per refresh of the display, which may be 60,
// 120 or 144 times a second, or far less in a tab in the background. The game
// counts all its time in steps and must take about 60 of them a second
// whatever the display does, so the clock turns the frames' time stamps into
// a number of steps: none at some frames of a fast display, two at some of a
// slow one. After a long pause (a hidden tab, a stalled machine) it takes at
// most a few steps and lets the rest of the time go, so that play resumes
// where it stopped instead of racing through the lost seconds.
#pragma once

class StepClock {
public:
    static constexpr double STEPS_PER_SECOND = 60.0;
    static constexpr double STEP_MS = 1000.0 / STEPS_PER_SECOND;
    // The most steps one frame may take to catch up.
    static constexpr int MAX_STEPS_PER_FRAME = 4;
    // Frames of a 60 Hz display do not arrive exactly one step apart; a frame
    // this close to a whole step counts as one, so that their jitter does not
    // turn one step a frame into none at one frame and two at the next.
    static constexpr double JITTER_MS = 2.0;

    // The steps due at a frame stamped `now_ms` (milliseconds, from any fixed
    // origin, never decreasing). The first frame takes one step.
    int steps_due(double now_ms);

private:
    bool started_ = false;
    double last_ms_ = 0.0;
    double owed_ms_ = 0.0;  // time passed that no step has taken up yet
};
