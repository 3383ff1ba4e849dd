// A button that acts only once it has been held for a while, so that a tap
// on it does nothing.
//
// The game keeps all its time in passes of the main loop, and so does this:
// the button must be down in that many passes in a row. Letting go starts
// the count again.
#pragma once

class LongPress {
public:
    explicit LongPress(int passes) : passes_(passes) {}

    // Called once in every pass with whether the button is down in it. True
    // from the pass that completes the count for as long as it stays down.
    bool held_through(bool down);

private:
    int passes_;
    int held_ = 0;
};
