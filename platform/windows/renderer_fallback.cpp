#include "renderer_fallback.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "game.h"

namespace {

// The renderers, first to last. Direct3D 9 ("direct3d") is SDL 2's own
// first choice on Windows and uses the graphics card where there is one;
// the software renderer comes last, which draws the game's 800x600 frame
// with the processor and shows it through GDI, as SDL does for any window
// surface on Windows, and works wherever a window does. The figures behind
// this order, measured under wine, are in the README (./build.sh
// windows-bench measures them again).
constexpr const char* RENDERERS[] = {"direct3d", "software"};
constexpr std::size_t RENDERER_COUNT = sizeof RENDERERS / sizeof RENDERERS[0];

// SDL leaves batching off for a renderer that is asked for by name, in case
// the program draws with the graphics library itself; this game draws only
// through SDL, and batching is SDL's default otherwise.
void ask_for(const char* renderer) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
}

}  // namespace

RendererFallback::RendererFallback() {
    if (SDL_getenv("SDL_RENDER_DRIVER") != nullptr) {
        watching_ = false;
        return;
    }
    if (const char* asked = SDL_getenv("ZARKOVANE_MIN_PASSES_PER_SECOND")) {
        char* end = nullptr;
        const double pace = std::strtod(asked, &end);
        if (end != asked && *end == '\0' && pace > 0) {
            min_pace_ = pace;
        }
    }
    ask_for(RENDERERS[0]);
}

std::string RendererFallback::renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) {
        return "";
    }
    return info.name;
}

void RendererFallback::after_pass(Game& game) {
    if (!watching_) {
        return;
    }
    ++passes_;
    if (passes_ <= WARM_UP_PASSES) {
        measured_from_ = SDL_GetPerformanceCounter();
        return;
    }
    const double seconds =
        static_cast<double>(SDL_GetPerformanceCounter() - measured_from_) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (seconds < MEASURED_SECONDS) {
        return;
    }
    const double pace = (passes_ - WARM_UP_PASSES) / seconds;
    if (pace >= min_pace_ || next_ >= RENDERER_COUNT) {
        watching_ = false;
        return;
    }
    // The next renderer that SDL can make; SDL falls back to its own first
    // choice where the one asked for cannot be made, which is not taken.
    const std::string slow = renderer_name(game.renderer);
    while (next_ < RENDERER_COUNT) {
        const char* renderer = RENDERERS[next_++];
        ask_for(renderer);
        if (game.renew_renderer() && renderer_name(game.renderer) == renderer) {
            // Said once, for the player who wonders why the game looks or
            // runs differently from another machine.
            std::ostringstream frames;
            frames << std::fixed << std::setprecision(1) << pace;
            std::cerr << "The " << slow << " renderer drew " << frames.str() << " frames a second here; drawing with "
                      << renderer << " instead." << std::endl;
            passes_ = 0;
            return;
        }
    }
    if (game.renderer == nullptr) {
        std::cerr << "Failed to create renderer: " << SDL_GetError() << std::endl;
        game.running = false;
    }
    watching_ = false;
}
