// Where the settings panel's and the game-over box's controls lie.
//
// The event handling and the drawing both read these rectangles, so what the
// player sees and what reacts to the mouse can never drift apart. They follow
// the current window size and are computed anew on every use.
#pragma once

#include <SDL.h>

#include "game.h"

struct SettingsPanelLayout {
    SDL_Rect panel;
    SDL_Rect sfx_track;
    SDL_Rect music_track;
    SDL_Rect fullscreen_row;
    SDL_Rect apply_button;
    SDL_Rect close_button;
};

struct GameOverLayout {
    SDL_Rect box;
    SDL_Rect entries[GAME_OVER_ENTRY_COUNT];  // by GAME_OVER_RESTART, _QUIT and _SETTINGS
};

SettingsPanelLayout settings_panel_layout();
GameOverLayout game_over_layout();

// A point is on a click area when it lies inside it or on any of its edges,
// the far ones included, so the area is one pixel wider and taller than drawn.
bool point_in_rect(int x, int y, const SDL_Rect& rect);
