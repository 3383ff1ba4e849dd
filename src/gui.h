// Colours of the game-over screen and of the settings panel.
#pragma once

#include <SDL.h>

inline constexpr SDL_Color UI_SLIDER_KNOB = {0, 255, 200, 255};
inline constexpr SDL_Color UI_SLIDER_FILL = {0, 200, 150, 255};
inline constexpr SDL_Color UI_SLIDER_BG = {30, 30, 50, 255};
inline constexpr SDL_Color UI_BUTTON_HOVER = {60, 90, 160, 255};
inline constexpr SDL_Color UI_BUTTON_COLOR = {40, 60, 100, 255};
inline constexpr SDL_Color UI_TEXT_COLOR = {220, 230, 255, 255};
inline constexpr SDL_Color UI_BORDER_COLOR = {100, 150, 255, 255};
// Alpha 240 of 255 lets about 6 percent of the dimmed picture through when blended; the other
// colours here are opaque, and gui.cpp thins the border with with_alpha().
inline constexpr SDL_Color UI_BG_COLOR = {20, 20, 30, 240};
