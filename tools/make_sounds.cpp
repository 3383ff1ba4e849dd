// Writes the game's three sound effects under the asset directory given as
// the first argument (default "assets").
#include "sound_synth.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string asset_dir = argc > 1 ? argv[1] : "assets";
    std::string error;
    if (!asset_tools::write_sound_effects(asset_dir, error)) {
        std::cerr << "make_sounds: " << error << std::endl;
        return 1;
    }
    std::cout << "make_sounds: wrote sounds under " << asset_dir << std::endl;
    return 0;
}
