// The game's own icon on its window, for the title bar and the task switcher.
//
// It is one of the game's assets, read like the others (see asset_files.h).
// Without it the window simply keeps the desktop's generic icon: a missing or
// broken icon file changes nothing else and prints nothing, and SDL's error
// text is left as it was found.
#pragma once

#include <SDL.h>

void show_window_icon(SDL_Window* window);
