// The browser entry point. The page hands over the options from its address
// as a command line; the game then runs from the browser's animation frames
// instead of a loop of its own, since a page must give the browser control
// back after every frame.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "context_loss.h"
#include "game.h"
#include "page_actions.h"
#include "run_game.h"
#include "step_clock.h"

namespace {
constexpr const char* CANVAS = "#canvas";

struct BrowserGame {
    Game game;
    StepClock clock;
    ContextLoss context;
    bool played = false;  // at least one step was taken
    // The screen last told to the page, with the panel's fullscreen switch.
    bool screen_told = false;
    Screen screen = Screen::play;
    bool fullscreen_switch = false;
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

// The page's actions come as `gameaction` events on the game's canvas, each
// named in its detail (touch_controls.js, pause_on_hide.js); the names are
// page_action_name()'s, handed over once as a list.
EM_JS(void, listen_for_page_actions, (void* session, const char* names), {
    const actions = UTF8ToString(names).split(" ");
    Module["takePageAction"] = (event) => {
        const action = actions.indexOf(event.detail);
        if (action >= 0) {
            _take_action_of_page(session, action);
        }
    };
    Module["canvas"].addEventListener("gameaction", Module["takePageAction"]);
});

EM_JS(void, stop_listening_for_page_actions, (), {
    Module["canvas"].removeEventListener("gameaction", Module["takePageAction"]);
});

// The page offers the controls of the screen shown (a `gamescreen` event on
// the canvas, for touch_controls.js).
EM_JS(void, tell_page_screen, (const char* screen, bool fullscreen_switch), {
    Module["canvas"].dispatchEvent(new CustomEvent("gamescreen", {
        bubbles: true,
        detail: {screen: UTF8ToString(screen), fullscreenSwitch: !!fullscreen_switch},
    }));
});

void tell_page_screen_if_changed(BrowserGame* session) {
    const Screen screen = shown_screen(session->game);
    const bool fullscreen_switch = session->game.settings.fullscreen;
    if (session->screen_told && screen == session->screen && fullscreen_switch == session->fullscreen_switch) {
        return;
    }
    session->screen_told = true;
    session->screen = screen;
    session->fullscreen_switch = fullscreen_switch;
    tell_page_screen(screen_name(screen), fullscreen_switch);
}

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
    stop_listening_for_page_actions();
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
    // Every step due is taken, but only the last one's frame is shown, so
    // only that one is drawn.
    const int steps = session->clock.steps_due(now_ms);
    for (int step = 1; step <= steps && session->game.running; ++step) {
        if (step < steps) {
            session->game.run_frame_unshown();
        } else {
            session->game.run_frame();
        }
        session->played = true;
    }
    if (!session->game.running) {
        end(session);
        return EM_FALSE;
    }
    if (steps > 0) {
        tell_page_screen_if_changed(session);
        tell_page_frame_drawn();
    }
    make_requests_awaiting_gesture();
    return EM_TRUE;
}
}  // namespace

// Called by the listener above, with the session it was given.
extern "C" EMSCRIPTEN_KEEPALIVE void take_action_of_page(void* session, int action) {
    take_page_action(static_cast<BrowserGame*>(session)->game, static_cast<PageAction>(action));
}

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
    std::string actions;
    for (int action = 0; action < PAGE_ACTION_COUNT; ++action) {
        actions += (action > 0 ? " " : "") + std::string(page_action_name(action));
    }
    listen_for_page_actions(session.get(), actions.c_str());
    emscripten_request_animation_frame_loop(on_animation_frame, session.release());
    return 0;
}
