// The event dispatch: quit, the fire keys, the game-over screen's keys and
// clicks, and everything the settings panel does with the mouse and keys.
//
// Each event runs through the steps in a fixed order, and a later step sees
// what an earlier one did with the same event: Return on the panel's Apply
// closes the panel and then, with the panel closed, starts firing.
#include <algorithm>

#include "game.h"
#include "input/controls.h"
#include "input/held.h"
#include "layout.h"

namespace {
// Up and Down move a selection one entry, stopping at either end.
void step_back(int& selection) {
    if (selection > 0) {
        --selection;
    }
}

void step_forward(int& selection, int last) {
    if (selection < last) {
        ++selection;
    }
}

// A slider's percent sets its mixer volume in the same step (0..128).
void set_percent(int& percent, int& volume, long long value) {
    percent = static_cast<int>(std::clamp(value, 0LL, 100LL));
    volume = percent * 128 / 100;
}
}  // namespace

void Game::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_MOUSEMOTION:
                if (settings.show_settings) {
                    handle_panel_hover(event.motion.x, event.motion.y);
                }
                if (settings.dragging_slider != NO_SLIDER) {
                    handle_slider_drag(event.motion.x);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                if (settings.show_settings) {
                    handle_panel_click(event.button.x, event.button.y);
                }
                if (lives <= 0 && !settings.show_settings) {
                    handle_game_over_click(event.button.x, event.button.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    settings.dragging_slider = NO_SLIDER;
                }
                break;
            case SDL_KEYDOWN:
                handle_key_press(event.key.keysym.sym);
                break;
            case SDL_KEYUP:
                if (is_fire_key(event.key.keysym.sym)) {
                    handle_fire_release(is_held(HeldControl::fire, HeldOn::pads, gamepads));
                }
                break;
            case SDL_DROPFILE:
            case SDL_DROPTEXT:
                // The window takes drops, and the name dropped is ours to free.
                SDL_free(event.drop.file);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                handle_gamepad_event(event);
                break;
            default:
                break;
        }
    }
}

// A key pressed, or a gamepad button or stick push that stands for one:
// Escape, the panel's keys, the game-over keys, then the start of the fire.
void Game::handle_key_press(SDL_Keycode key) {
    if (key == SDLK_ESCAPE) {
        handle_escape();
    }
    if (settings.show_settings) {
        handle_panel_key(key);
    }
    if (lives <= 0 && !settings.show_settings) {
        handle_game_over_key(key);
    }
    if (is_fire_key(key) && !settings.show_settings && lives > 0) {
        shooting = true;
    }
}

// A fire key or fire button let go, in every state. On the keyboard alone any
// release stops the fire, even with a second fire key still down; fire still
// held on the other device (a gamepad, or the keyboard when a pad lets go)
// keeps it going.
void Game::handle_fire_release(bool fire_held_elsewhere) {
    if (!fire_held_elsewhere) {
        shooting = false;
        shoot_cooldown = 0;
    }
}

void Game::handle_panel_hover(int x, int y) {
    const SettingsPanelLayout layout = settings_panel_layout();
    settings.sfx_slider_hover = point_in_rect(x, y, layout.sfx_track);
    settings.music_slider_hover = point_in_rect(x, y, layout.music_track);
    settings.apply_hover = point_in_rect(x, y, layout.apply_button);
    settings.close_hover = point_in_rect(x, y, layout.close_button);
    settings.fullscreen_hover = point_in_rect(x, y, layout.fullscreen_row);
}

// A press on a track only starts a drag; the slider follows the pointer's
// later motion, relative to where the press was.
void Game::handle_panel_click(int x, int y) {
    const SettingsPanelLayout layout = settings_panel_layout();
    if (point_in_rect(x, y, layout.sfx_track)) {
        settings.dragging_slider = SFX_SLIDER;
        settings.drag_start_x = x;
        settings.drag_start_value = settings.sfx_percent;
    } else if (point_in_rect(x, y, layout.music_track)) {
        settings.dragging_slider = MUSIC_SLIDER;
        settings.drag_start_x = x;
        settings.drag_start_value = settings.music_percent;
    } else if (point_in_rect(x, y, layout.apply_button)) {
        apply_and_close_panel();
        settings.dragging_slider = NO_SLIDER;
    } else if (point_in_rect(x, y, layout.close_button)) {
        settings.show_settings = false;
        settings.dragging_slider = NO_SLIDER;
    } else if (point_in_rect(x, y, layout.fullscreen_row)) {
        settings.fullscreen = !settings.fullscreen;
        settings.dragging_slider = NO_SLIDER;
    } else if (!point_in_rect(x, y, layout.panel)) {
        settings.show_settings = false;
        settings.dragging_slider = NO_SLIDER;
    }
}

void Game::handle_game_over_click(int x, int y) {
    const GameOverLayout layout = game_over_layout();
    for (int entry = 0; entry < GAME_OVER_ENTRY_COUNT; ++entry) {
        if (point_in_rect(x, y, layout.entries[entry])) {
            activate_game_over_entry(entry);
            return;
        }
    }
}

// The value is always taken from the drag's start, three pixels a percent,
// so returning to the start point gives back the start value exactly. The
// distance is taken in 64 bits: the pointer can be reported anywhere an int
// reaches, and the clamp below must see the true value.
void Game::handle_slider_drag(int x) {
    const long long moved = static_cast<long long>(x) - settings.drag_start_x;
    const long long value = settings.drag_start_value + moved * 100 / 300;
    if (settings.dragging_slider == SFX_SLIDER) {
        set_percent(settings.sfx_percent, settings.sfx_volume, value);
    } else if (settings.dragging_slider == MUSIC_SLIDER) {
        set_percent(settings.music_percent, settings.music_volume, value);
    }
}

void Game::handle_escape() {
    if (settings.show_settings) {
        settings.show_settings = false;
    } else if (lives > 0) {
        settings.show_settings = true;
        settings.selected_option = FOCUS_APPLY;
    }
}

void Game::handle_panel_key(SDL_Keycode key) {
    int& s = settings.selected_option;
    switch (key) {
        case SDLK_TAB:
            s = (s + 1) % FOCUS_COUNT;
            break;
        case SDLK_UP:
            step_back(s);
            break;
        case SDLK_DOWN:
            step_forward(s, FOCUS_FULLSCREEN);
            break;
        case SDLK_LEFT:
        case SDLK_RIGHT: {
            const int step = key == SDLK_LEFT ? -5 : 5;
            if (s == FOCUS_SFX_SLIDER) {
                set_percent(settings.sfx_percent, settings.sfx_volume, settings.sfx_percent + step);
            } else if (s == FOCUS_MUSIC_SLIDER) {
                set_percent(settings.music_percent, settings.music_volume, settings.music_percent + step);
            } else if (s == FOCUS_APPLY || s == FOCUS_CLOSE) {
                // Apply and Close sit on a ring with the two sliders, which
                // leaves the fullscreen switch out.
                constexpr int RING = FOCUS_CLOSE + 1;
                s = (s + (key == SDLK_LEFT ? RING - 1 : 1)) % RING;
            }
            break;
        }
        case SDLK_RETURN:
            if (s == FOCUS_APPLY) {
                apply_and_close_panel();
            } else if (s == FOCUS_CLOSE) {
                settings.show_settings = false;
            } else if (s == FOCUS_FULLSCREEN) {
                settings.fullscreen = !settings.fullscreen;
            }
            break;
        default:
            break;
    }
}

void Game::handle_game_over_key(SDL_Keycode key) {
    int& s = settings.game_over_selection;
    switch (key) {
        case SDLK_TAB:
        case SDLK_RIGHT:
            s = (s + 1) % GAME_OVER_ENTRY_COUNT;
            break;
        case SDLK_LEFT:
            s = (s + GAME_OVER_ENTRY_COUNT - 1) % GAME_OVER_ENTRY_COUNT;
            break;
        case SDLK_UP:
            step_back(s);
            break;
        case SDLK_DOWN:
            step_forward(s, GAME_OVER_SETTINGS);
            break;
        case SDLK_RETURN:
            activate_game_over_entry(s);
            break;
        default:
            break;
    }
}

void Game::apply_and_close_panel() {
    apply_settings();
    settings.show_settings = false;
}

// Settings opens the panel with the focus on Apply.
void Game::activate_game_over_entry(int entry) {
    settings.game_over_selection = entry;
    if (entry == GAME_OVER_RESTART) {
        restart();
    } else if (entry == GAME_OVER_QUIT) {
        running = false;
    } else {
        settings.show_settings = true;
        settings.selected_option = FOCUS_APPLY;
    }
}
