// Measures the Windows game with each of SDL's renderers, one after the
// other in one run, as the game plays (the intro, then the first wave),
// in a real window: passes of the main loop a second (the game's pace is
// 60) and the processor time of the whole process, where under wine the
// graphics library's own threads are counted too. `./build.sh
// windows-bench [seconds]` runs it under wine on a private X server; on
// Windows, run it from the folder that holds assets\.
//
//   zarkovane_renderer_bench.exe [seconds per renderer, default 10]
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game.h"
#include "random.h"
#include "renderer_fallback.h"

namespace {

// The processor time the process has had, user and kernel, in seconds.
double processor_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) {
        return 0.0;
    }
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

double now_seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// One line of the table: the renderer and its figures, or why it has none.
std::string measure(const char* renderer, double seconds) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, renderer, SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_BATCHING, "1", SDL_HINT_OVERRIDE);
    seed_random(1);
    Game game;
    const std::string made = RendererFallback::renderer_name(game.renderer);
    char line[200];
    if (!game.running || made != renderer) {
        std::snprintf(line, sizeof line, "%-12s  not made here (SDL made %s)", renderer,
                      made.empty() ? SDL_GetError() : made.c_str());
        return line;
    }
    int passes = 0;
    const double wall_start = now_seconds();
    const double processor_start = processor_seconds();
    game.run([&] {
        ++passes;
        if (now_seconds() - wall_start >= seconds) {
            game.running = false;
        }
    });
    const double wall = now_seconds() - wall_start;
    const double processor = processor_seconds() - processor_start;
    std::snprintf(line, sizeof line, "%-12s  %8.1f  %9.0f %%  %9.1f", renderer, passes / wall,
                  100.0 * processor / wall, 1000.0 * wall / passes);
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    SDL_SetMainReady();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!(seconds > 0.0)) {
        std::fprintf(stderr, "usage: zarkovane_renderer_bench.exe [seconds per renderer]\n");
        return 2;
    }
    // The game's own lines come first; the table after them all.
    std::vector<std::string> lines;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0) {
            lines.push_back(measure(info.name, seconds));
        }
    }
    std::printf("\nEach renderer for %.0f s of play, in an 800x600 window (the game's pace: 60 passes a second)\n\n",
                seconds);
    std::printf("%-12s  %8s  %11s  %9s\n", "renderer", "passes/s", "processor", "ms/pass");
    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
