// The browser entry point. The page hands over the options from its address
// as a command line; the game then runs from the browser's animation frames
// instead of a loop of its own, since a page must give the browser control
// back after every frame.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "game.h"
#include "run_game.h"
#include "step_clock.h"

namespace {
struct BrowserGame {
    Game game;
    StepClock clock;
    bool played = false;  // at least one step was taken
};

// Fullscreen asked for by the last steps, made now if the player's key or
// click still allows it (gesture_requests.js).
extern "C" void make_requests_awaiting_gesture();

// The page shows its "game ended" screen, or why the game could not start.
EM_JS(void, tell_page_game_ended, (bool played), {
    if (Module["gameEnded"]) {
        Module["gameEnded"](played);
    }
});

void end(BrowserGame* session) {
    const bool played = session->played;
    delete session;  // closes the window and shuts SDL down, as on the desktop
    tell_page_game_ended(played);
}

// One animation frame: the steps due, each one pass of the game's loop.
EM_BOOL on_animation_frame(double now_ms, void* user_data) {
    auto* session = static_cast<BrowserGame*>(user_data);
    for (int steps = session->clock.steps_due(now_ms); steps > 0 && session->game.running; --steps) {
        session->game.run_frame();
        session->played = true;
    }
    if (!session->game.running) {
        end(session);
        return EM_FALSE;
    }
    make_requests_awaiting_gesture();
    return EM_TRUE;
}
}  // namespace

int main(int argc, char** argv) {
    if (!read_options_and_seed(argc, argv)) {
        return 0;
    }
    auto session = std::make_unique<BrowserGame>();
    session->game.apply_settings();  // what the desktop loop does first
    if (!session->game.running) {
        end(session.release());
        return 0;
    }
    // The frames own the game from here on; the last one ends it.
    emscripten_request_animation_frame_loop(on_animation_frame, session.release());
    return 0;
}
