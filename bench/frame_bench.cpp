// What a frame costs: one simulation step and one drawn frame with a full
// formation on screen, where nothing is cached and every sprite is painted
// anew. Run from the repository root so that the assets are found.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game.h"
#include "random.h"

namespace {
// A game in play with the whole first wave in formation.
void bring_in_full_formation(Game& game) {
    while (game.enemies.size() < 50) {
        game.update();
    }
}

void BM_UpdateFullFormation(benchmark::State& state) {
    seed_random(7);
    Game game;
    bring_in_full_formation(game);
    game.lives = 1000000;  // keep it in play however the formation fares
    for (auto _ : state) {
        game.update();
    }
}
BENCHMARK(BM_UpdateFullFormation);

void BM_DrawFullFormation(benchmark::State& state) {
    seed_random(7);
    Game game;
    bring_in_full_formation(game);
    for (auto _ : state) {
        game.draw();
    }
}
BENCHMARK(BM_DrawFullFormation)->Unit(benchmark::kMillisecond);

void BM_DrawSettingsPanel(benchmark::State& state) {
    seed_random(7);
    Game game;
    game.settings.show_settings = true;
    for (auto _ : state) {
        game.draw();
    }
}
BENCHMARK(BM_DrawSettingsPanel)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
