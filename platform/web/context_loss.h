// A lost WebGL context, as the game's animation frames see it.
//
// A GPU reset, a driver update or a phone putting the tab away takes the
// page's WebGL context away, and with it everything the game's renderer kept
// there. The page cancels the loss so that the browser may give the context
// back. Until it does the game takes no steps, since nothing of it could be
// seen; once it is back, the renderer is made anew and the game goes on where
// it stopped. A context that stays away for GIVE_UP_MS of frames in sight
// means that this game cannot be kept.
#pragma once

class ContextLoss {
public:
    static constexpr double GIVE_UP_MS = 10000.0;
    // A longer wait between two frames (a hidden tab, a stalled machine) is
    // not counted whole: only time in which the player saw the page counts.
    static constexpr double MAX_FRAME_GAP_MS = 100.0;

    enum class Graphics {
        shown,     // as usual
        lost,      // gone for now: no steps
        restored,  // back: the renderer must be made anew, then it is shown
        gone,      // not back in time: the game cannot be kept
    };

    void lose();
    void restore();
    // What the graphics are at a frame stamped `now_ms` (milliseconds, never
    // decreasing). `restored` is told once, at the first frame after the
    // context came back.
    Graphics at_frame(double now_ms);

private:
    bool lost_ = false;
    bool restored_ = false;
    bool gone_ = false;
    bool counting_ = false;  // a frame since the loss has set last_ms_
    double last_ms_ = 0.0;
    double waited_ms_ = 0.0;
};
