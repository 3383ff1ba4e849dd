// The entry point: read the options, seed the generator, play one game.
#include <ctime>
#include <iostream>

#include "command_line.h"
#include "game.h"
#include "random.h"

int main(int argc, char** argv) {
    if (!parse_command_line(argc, argv, std::cout)) {
        return 0;
    }
    seed_random(static_cast<unsigned int>(std::time(nullptr)));
    {
        Game game;
        game.run();
    }
    return 0;
}
