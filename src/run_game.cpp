/*
 * Parses the options, seeds the generator and plays one game; a request for the usage text skips
 * both later steps.
 */
#include "run_game.h"

#include <ctime>
#include <iostream>

#include "command_line.h"
#include "game.h"
#include "random.h"

bool read_options_and_seed(int argc, char** argv) {
    if (!parse_command_line(argc, argv, std::cout)) {
        return false;
    }
    // Seeded before the Game is built, so that every draw it makes follows the seed.
    seed_random(static_cast<unsigned int>(std::time(nullptr)));
    return true;
}

int run_game(int argc, char** argv) {
    if (read_options_and_seed(argc, argv)) {
        Game game;
        game.run();
    }
    return 0;
}
