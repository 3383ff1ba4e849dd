// The game's frame fitted to a window that is not the game's size.
//
// Where the screen cannot switch to the game's size, fullscreen gives a
// window as large as the screen. The whole frame is then scaled to fit it,
// keeping its shape, centred, with black bars where the shapes differ. SDL's
// logical size does the scaling, follows every change of the window's size,
// and maps the pointer back into the game's pixels, so a click lands on the
// entry drawn under it. Where the window has the game's size the scale is
// one, and every pixel is drawn where it always was.
#pragma once

#include <SDL.h>

// Gives the renderer the game's size as its logical size, once it exists. A
// size of 0 or less from the command line cannot be scaled to; the frame is
// then drawn unscaled, as before.
void fit_frame_to_window(SDL_Renderer* renderer);

// At the start of a frame, paints the bars black where there are any: the
// frame itself covers only the game's area, and the bars would otherwise show
// whatever the window held before.
void clear_bars(SDL_Renderer* renderer);
