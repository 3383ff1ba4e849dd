// The Windows entry point. SDL's main library supplies WinMain, so the game
// is a windowed program that opens no console of its own, and calls this
// with the arguments in UTF-8.
#include <SDL.h>  // renames main, for SDL's WinMain to call

#include "console.h"
#include "failure_box.h"
#include "game.h"
#include "program_folder.h"
#include "renderer_fallback.h"
#include "run_game.h"
#include "running_mutex.h"

int main(int argc, char* argv[]) {
    const RunningMutex running;
    // Where it cannot, the game looks for assets\ where it was started, as
    // before.
    enter_program_folder();
    const ParentConsole console;
    const FailureBox failure_box(!console.errors_shown());
    if (read_options_and_seed(argc, argv)) {
        RendererFallback renderers;
        Game game;
        game.run([&] { renderers.after_pass(game); });
    }
    return 0;
}
