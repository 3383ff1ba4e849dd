/*
 * Sets the game's size as the renderer's logical size, and blackens the whole output when the two
 * differ.
 */
#include "window_fit.h"

#include "game.h"

void fit_frame_to_window(SDL_Renderer* renderer) {
    if (SCREEN_WIDTH > 0 && SCREEN_HEIGHT > 0) {
        SDL_RenderSetLogicalSize(renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

void clear_bars(SDL_Renderer* renderer) {
    int logical_width = 0;
    int logical_height = 0;
    SDL_RenderGetLogicalSize(renderer, &logical_width, &logical_height);
    int width = 0;
    int height = 0;
    // A logical width of 0 means that no logical size was set, so there are no bars.
    if (logical_width == 0 || SDL_GetRendererOutputSize(renderer, &width, &height) != 0 ||
        (width == logical_width && height == logical_height)) {
        return;
    }
    // A clear covers the whole window, bars included, whatever the scale.
    Uint8 r, g, b, a;
    // Clearing uses the draw colour, so the caller's is saved and put back.
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(renderer, BLACK.r, BLACK.g, BLACK.b, BLACK.a);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
}
