// The renderer of the Windows game, and a fallback where it cannot keep the
// game's pace.
//
// SDL offers several renderers on Windows. Under wine (and on a Windows
// without a working graphics driver) Direct3D can draw a few frames a
// second where SDL's software renderer keeps the game's pace. The game
// starts with the first renderer of its list (renderer_fallback.cpp says
// which, and why); where that renderer, once it has drawn its first frames,
// plays fewer than MIN_PASSES_PER_SECOND passes of the main loop a second,
// the game moves on to the next one, and so on to the last, which it
// keeps. A renderer that keeps the pace in its first second is kept for
// the whole run: a slow moment later (the machine busy) changes nothing.
//
// A player who names a renderer in SDL's own environment variable
// (SDL_RENDER_DRIVER=opengl) gets that one, and no fallback. The pace asked
// of a renderer can be raised with ZARKOVANE_MIN_PASSES_PER_SECOND (the
// tests ask for more than any renderer can give, to see the fallback on any
// machine).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

class Game;

class RendererFallback {
public:
    // Passes of the main loop a second that a renderer must keep, of the
    // game's 60: fewer, and the game would play visibly slower.
    static constexpr double MIN_PASSES_PER_SECOND = 40.0;
    // Passes left out of the measurement after each renderer starts: its
    // first frames make its textures and shaders.
    static constexpr int WARM_UP_PASSES = 3;
    // How long each renderer is measured, in seconds of play.
    static constexpr double MEASURED_SECONDS = 1.0;

    // Asks SDL for the first renderer of the list, before the game makes
    // its window, unless the player named one.
    RendererFallback();

    // After each pass of the game's main loop: measures the renderer's pace
    // and, where it is too slow, gives the game the next renderer. Where no
    // renderer can be made, ends the game with the desktop game's failure
    // line.
    void after_pass(Game& game);

    // The name SDL gives the game's renderer now ("direct3d", "software").
    static std::string renderer_name(SDL_Renderer* renderer);

private:
    double min_pace_ = MIN_PASSES_PER_SECOND;
    bool watching_ = true;
    std::size_t next_ = 1;  // the renderer to try next, in the list
    int passes_ = 0;         // since the renderer started
    Uint64 measured_from_ = 0;
};
