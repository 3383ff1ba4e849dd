// What every entry point of the game does with its arguments.
//
// The desktop runs one game to its end in a blocking loop; the browser hands
// its frames to the page instead, so it takes the first step alone and drives
// the game itself.
#pragma once

// Reads the options into the process-wide values and seeds the generator.
// False when the usage text was asked for: it has then been written to
// standard output and the program ends at once, with status 0.
bool read_options_and_seed(int argc, char** argv);

// The whole run: options, seeding, one game played until it ends. Returns
// the exit status, which is always 0.
int run_game(int argc, char** argv);
