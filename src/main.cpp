// The desktop entry point: one game, played in a window until it ends.
#include "play.h"

int main(int argc, char** argv) { return play(argc, argv); }
