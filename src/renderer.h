// The game's renderer: made for its window at start-up, and made anew where
// the old one lost its device (a graphics reset), the same way both times.
#pragma once

#include <SDL.h>

// The accelerated renderer for `window`, the game's frame fitted to it; null
// (with SDL's error text) when none can be made.
SDL_Renderer* open_renderer(SDL_Window* window);
