/*
 * Loss and restore events only set flags; at_frame() turns them into one answer, adding up waiting
 * time between frames.
 */
#include "context_loss.h"

#include <algorithm>

void ContextLoss::lose() {
    if (!lost_) {
        lost_ = true;
        restored_ = false;
        counting_ = false;
        waited_ms_ = 0.0;
    }
}

void ContextLoss::restore() {
    if (lost_) {
        restored_ = true;
    }
}

ContextLoss::Graphics ContextLoss::at_frame(double now_ms) {
    if (gone_) {
        return Graphics::gone;
    }
    if (!lost_) {
        return Graphics::shown;
    }
    if (restored_) {
        lost_ = false;
        restored_ = false;
        return Graphics::restored;
    }
    if (counting_) {
        // A 5000 ms gap adds only 100, so giving up takes at least 100 gaps.
        waited_ms_ += std::clamp(now_ms - last_ms_, 0.0, MAX_FRAME_GAP_MS);
    }
    counting_ = true;
    last_ms_ = now_ms;
    if (waited_ms_ >= GIVE_UP_MS) {
        // This is final: at_frame() tests gone_ first, so a later restore() changes nothing.
        gone_ = true;
        return Graphics::gone;
    }
    return Graphics::lost;
}
