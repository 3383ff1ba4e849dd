// The browser entry point. The page hands over the options from its address
// as a command line; the game then runs from the browser's animation frames
// instead of a loop of its own, since a page must give the browser control
// back after every frame.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "context_loss.h"
#include "game.h"
#include "run_game.h"
#include "step_clock.h"

namespace {
constexpr const char* CANVAS = "#canvas";

struct BrowserGame {
    Game game;
    StepClock clock;
    ContextLoss context;
    bool played = false;  // at least one step was taken
};

// Fullscreen asked for by the last steps, made now if the player's key or
// click still allows it (gesture_requests.js).
extern "C" void make_requests_awaiting_gesture();

// The canvas's handlers, kept through a new renderer (canvas_handlers.js).
extern "C" void set_canvas_handlers_aside();
extern "C" void put_canvas_handlers_back();

// The page shows its "game ended" screen, why the game could not start, or
// (when its graphics were lost for good) its start screen for a new game.
EM_JS(void, tell_page_game_ended, (bool played, bool graphics_lost), {
    if (Module["gameEnded"]) {
        Module["gameEnded"](played, graphics_lost);
    }
});

// The page shows the frame just drawn where it shows the game enlarged
// (sharp_picture.js).
EM_JS(void, tell_page_frame_drawn, (), {
    if (Module["frameDrawn"]) {
        Module["frameDrawn"](Module["canvas"]);
    }
});

// The page says that the graphics are gone for now, or back.
EM_JS(void, tell_page_graphics_shown, (bool shown), {
    if (Module["graphicsShown"]) {
        Module["graphicsShown"](shown);
    }
});

EM_BOOL on_context_lost(int, const void*, void* user_data) {
    static_cast<BrowserGame*>(user_data)->context.lose();
    tell_page_graphics_shown(false);
    return EM_TRUE;  // the loss is cancelled: the browser may give it back
}

EM_BOOL on_context_restored(int, const void*, void* user_data) {
    static_cast<BrowserGame*>(user_data)->context.restore();
    return EM_TRUE;
}

void watch_context(BrowserGame* session) {
    emscripten_set_webglcontextlost_callback(CANVAS, session, EM_FALSE, on_context_lost);
    emscripten_set_webglcontextrestored_callback(CANVAS, session, EM_FALSE, on_context_restored);
}

void end(BrowserGame* session, bool graphics_lost = false) {
    emscripten_set_webglcontextlost_callback(CANVAS, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(CANVAS, nullptr, EM_FALSE, nullptr);
    const bool played = session->played;
    delete session;  // closes the window and shuts SDL down, as on the desktop
    tell_page_game_ended(played, graphics_lost);
}

// The game's renderer made anew in the context the browser gave back, with
// the canvas's handlers kept through it.
bool renew_renderer(BrowserGame* session) {
    set_canvas_handlers_aside();
    const bool renewed = session->game.renew_renderer();
    put_canvas_handlers_back();
    if (renewed) {
        session->clock = StepClock();  // the time it was away is not made up
        tell_page_graphics_shown(true);
    }
    return renewed;
}

// One animation frame: the steps due, each one pass of the game's loop.
EM_BOOL on_animation_frame(double now_ms, void* user_data) {
    auto* session = static_cast<BrowserGame*>(user_data);
    switch (session->context.at_frame(now_ms)) {
    case ContextLoss::Graphics::lost:
        return EM_TRUE;
    case ContextLoss::Graphics::restored:
        if (renew_renderer(session)) {
            break;
        }
        [[fallthrough]];
    case ContextLoss::Graphics::gone:
        end(session, true);
        return EM_FALSE;
    case ContextLoss::Graphics::shown:
        break;
    }
    bool drawn = false;
    for (int steps = session->clock.steps_due(now_ms); steps > 0 && session->game.running; --steps) {
        session->game.run_frame();
        session->played = true;
        drawn = true;
    }
    if (!session->game.running) {
        end(session);
        return EM_FALSE;
    }
    if (drawn) {
        tell_page_frame_drawn();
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
    watch_context(session.get());
    emscripten_request_animation_frame_loop(on_animation_frame, session.release());
    return 0;
}
