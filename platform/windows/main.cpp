// The Windows entry point. SDL's main library supplies WinMain, so the game
// is a windowed program that opens no console of its own, and calls this
// with the arguments in UTF-8.
#include <SDL.h>  // renames main, for SDL's WinMain to call

#include "console.h"
#include "run_game.h"

int main(int argc, char* argv[]) {
    const ParentConsole console;
    return run_game(argc, argv);
}
