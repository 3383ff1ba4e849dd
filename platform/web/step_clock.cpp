#include "step_clock.h"

#include <algorithm>
#include <cmath>

int StepClock::steps_due(double now_ms) {
    if (!started_) {
        started_ = true;
        last_ms_ = now_ms;
        return 1;
    }
    owed_ms_ += std::max(0.0, now_ms - last_ms_);
    last_ms_ = now_ms;
    const int steps = static_cast<int>(std::floor((owed_ms_ + JITTER_MS) / STEP_MS));
    if (steps > MAX_STEPS_PER_FRAME) {
        // The browser stalled: the time it lost is not made up.
        owed_ms_ = 0.0;
        return MAX_STEPS_PER_FRAME;
    }
    owed_ms_ -= steps * STEP_MS;
    return steps;
}
