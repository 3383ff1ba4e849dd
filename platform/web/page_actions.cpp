/*
 * Turns a request from the web page into SDL key and mouse events. take_page_action chooses a key
 * press, a click or a run of key presses, and the push helpers build the events and pass back
 * whether the queue took them. Only the pause calls into the game directly, to have waiting input
 * handled before it looks at the screen.
 */
#include "page_actions.h"

#include <SDL.h>

#include "layout.h"

namespace {
// Indexed by the value of PageAction, so the order must follow the enum: sfx_up is 5 and finds
// "sfx-up".
constexpr const char* ACTION_NAMES[PAGE_ACTION_COUNT] = {
    "settings", "restart", "quit", "game-over-settings", "sfx-down", "sfx-up",
    "music-down", "music-up", "fullscreen", "apply", "close", "pause",
};

bool push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    // SDL answers 0 for an event that a filter dropped and a negative number for an error; both
    // count as refused.
    return SDL_PushEvent(&event) == 1;
}

bool push_key_press(SDL_Keycode key) {
    bool pushed = true;
    for (const bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // push stands before && so that the release is still queued when the press was refused.
        pushed = push(event) && pushed;
    }
    return pushed;
}

bool push_left_button(int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return push(event);
}

bool push_click(const SDL_Rect& on) {
    const int x = on.x + on.w / 2;
    const int y = on.y + on.h / 2;
    return push_left_button(x, y, true) && push_left_button(x, y, false);
}

// The panel's keys step a slider that has the focus: Up to the first, the
// sound's, from wherever the focus is; Down once more to the music's; then
// Left or Right.
bool push_volume_step(int slider, SDL_Keycode direction) {
    bool pushed = true;
    // The last stop lies FOCUS_COUNT - 1 presses from the first, so this many are enough from any
    // stop: with five stops, four.
    for (int step = 0; step < FOCUS_COUNT - 1; ++step) {
        pushed = push_key_press(SDLK_UP) && pushed;
    }
    if (slider == FOCUS_MUSIC_SLIDER) {
        pushed = push_key_press(SDLK_DOWN) && pushed;
    }
    return push_key_press(direction) && pushed;
}

bool pause_for_hidden_page(Game& game) {
    // Waiting input can change the screen, and the test below must judge the screen that results.
    game.handle_events();
    const bool done = shown_screen(game) != Screen::play || push_key_press(SDLK_ESCAPE);
    // Where the finger was is not known, and a release needs no place.
    return push_left_button(0, 0, false) && done;
}
}  // namespace

const char* page_action_name(int action) {
    return action >= 0 && action < PAGE_ACTION_COUNT ? ACTION_NAMES[action] : nullptr;
}

bool take_page_action(Game& game, PageAction action) {
    const GameOverLayout over = game_over_layout();
    const SettingsPanelLayout panel = settings_panel_layout();
    switch (action) {
        case PageAction::settings:
            return push_key_press(SDLK_ESCAPE);
        case PageAction::restart:
            return push_click(over.entries[GAME_OVER_RESTART]);
        case PageAction::quit:
            return push_click(over.entries[GAME_OVER_QUIT]);
        case PageAction::game_over_settings:
            return push_click(over.entries[GAME_OVER_SETTINGS]);
        case PageAction::sfx_down:
            return push_volume_step(FOCUS_SFX_SLIDER, SDLK_LEFT);
        case PageAction::sfx_up:
            return push_volume_step(FOCUS_SFX_SLIDER, SDLK_RIGHT);
        case PageAction::music_down:
            return push_volume_step(FOCUS_MUSIC_SLIDER, SDLK_LEFT);
        case PageAction::music_up:
            return push_volume_step(FOCUS_MUSIC_SLIDER, SDLK_RIGHT);
        case PageAction::fullscreen:
            return push_click(panel.fullscreen_row);
        case PageAction::apply:
            return push_click(panel.apply_button);
        case PageAction::close:
            return push_click(panel.close_button);
        case PageAction::pause:
            return pause_for_hidden_page(game);
    }
    // Reached only by a number cast to PageAction that matches no enumerator; nothing has been
    // queued.
    return false;
}

// The panel is tested first because it can lie over either screen: with no lives left and the
// panel open, the answer is settings.
Screen shown_screen(const Game& game) {
    if (game.settings.show_settings) {
        return Screen::settings;
    }
    return game.lives > 0 ? Screen::play : Screen::game_over;
}

const char* screen_name(Screen screen) {
    switch (screen) {
        case Screen::play:
            return "play";
        case Screen::game_over:
            return "game-over";
        case Screen::settings:
            return "settings";
    }
    return "play";
}
