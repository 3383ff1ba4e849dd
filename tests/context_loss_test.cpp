// The browser's watch on a lost WebGL context: no steps while it is away,
// the renderer made anew once at the first frame after it is back, and the
// game given up only when it stayed away for GIVE_UP_MS of frames in sight.
#include <gtest/gtest.h>

#include "context_loss.h"

namespace {

using Graphics = ContextLoss::Graphics;

// Frames `frame_ms` apart from `now_ms` on, while the context stays lost;
// how many until the game is given up.
int frames_until_gone(ContextLoss& context, double& now_ms, double frame_ms) {
    int frames = 0;
    for (; frames < 1000000 && context.at_frame(now_ms) == Graphics::lost; ++frames) {
        now_ms += frame_ms;
    }
    EXPECT_EQ(context.at_frame(now_ms), Graphics::gone);
    return frames;
}

TEST(ContextLoss, LostUntilRestoredWhichTheNextFrameTellsOnce) {
    ContextLoss context;
    EXPECT_EQ(context.at_frame(0.0), Graphics::shown);
    context.restore();  // nothing was lost
    EXPECT_EQ(context.at_frame(16.0), Graphics::shown);
    context.lose();
    EXPECT_EQ(context.at_frame(32.0), Graphics::lost);
    EXPECT_EQ(context.at_frame(48.0), Graphics::lost);
    context.restore();
    EXPECT_EQ(context.at_frame(64.0), Graphics::restored);
    EXPECT_EQ(context.at_frame(80.0), Graphics::shown);
}

TEST(ContextLoss, GivesUpAfterTheWaitInSightAtAnyFrameRate) {
    // Frames about 30, 60 and 144 times a second, in whole milliseconds so
    // that their sums are exact.
    for (const double frame_ms : {32.0, 16.0, 7.0}) {
        SCOPED_TRACE(testing::Message() << frame_ms << " ms a frame");
        ContextLoss context;
        context.lose();
        double now_ms = 5000.0;
        EXPECT_NEAR(frames_until_gone(context, now_ms, frame_ms) * frame_ms, ContextLoss::GIVE_UP_MS, frame_ms);
    }
}

TEST(ContextLoss, TimeOutOfSightDoesNotCount) {
    ContextLoss context;
    context.lose();
    double now_ms = 0.0;
    EXPECT_EQ(context.at_frame(now_ms), Graphics::lost);
    // A minute in a hidden tab: no frames, and then one.
    now_ms += 60000.0;
    EXPECT_EQ(context.at_frame(now_ms), Graphics::lost);
    const double frame_ms = 16.0;
    now_ms += frame_ms;
    const double in_sight = frames_until_gone(context, now_ms, frame_ms) * frame_ms;
    EXPECT_NEAR(in_sight + ContextLoss::MAX_FRAME_GAP_MS, ContextLoss::GIVE_UP_MS, frame_ms);
}

TEST(ContextLoss, EachLossHasTheWholeWait) {
    ContextLoss context;
    const double frame_ms = 16.0;
    double now_ms = 0.0;
    context.lose();
    for (; now_ms < 0.9 * ContextLoss::GIVE_UP_MS; now_ms += frame_ms) {
        ASSERT_EQ(context.at_frame(now_ms), Graphics::lost);
    }
    context.restore();
    EXPECT_EQ(context.at_frame(now_ms), Graphics::restored);
    context.lose();
    const double lost_at = now_ms;
    for (now_ms += frame_ms; now_ms < lost_at + 0.9 * ContextLoss::GIVE_UP_MS; now_ms += frame_ms) {
        ASSERT_EQ(context.at_frame(now_ms), Graphics::lost);
    }
}

}  // namespace
