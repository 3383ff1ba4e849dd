#include "renderer.h"

#include "game.h"
#include "window_fit.h"

SDL_Renderer* open_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr) {
        fit_frame_to_window(renderer);
    }
    return renderer;
}

// The old renderer's textures went with its device; the background is the
// only one the game keeps, and it is loaded again from its file. A
// background that was missing stays missing, without a second warning.
bool Game::renew_renderer() {
    const bool had_background = background_texture != nullptr;
    if (background_texture != nullptr) {
        SDL_DestroyTexture(background_texture);
        background_texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    renderer = open_renderer(window);
    if (renderer == nullptr) {
        return false;
    }
    if (had_background) {
        load_background();
    }
    return true;
}
