// The desktop entry point: one game, played in a window until it ends.
#include "play.h"
#include "standard_streams.h"

int main(int argc, char** argv) {
    keep_standard_streams_open();
    return play(argc, argv);
}
