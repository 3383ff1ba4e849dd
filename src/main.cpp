// The desktop entry point: one game, played in a window until it ends.
#include "run_game.h"
#include "standard_streams.h"

int main(int argc, char** argv) {
    keep_standard_streams_open();
    return run_game(argc, argv);
}
