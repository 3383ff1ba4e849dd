// Writes the star-field background under the asset directory given as the
// first argument (default "assets").
#include "starfield.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string asset_dir = argc > 1 ? argv[1] : "assets";
    std::string error;
    if (!asset_tools::write_starfield(asset_dir, error)) {
        std::cerr << "make_starfield: " << error << std::endl;
        return 1;
    }
    std::cout << "make_starfield: wrote " << asset_dir << "/" << asset_tools::STARFIELD_RELATIVE_PATH
              << std::endl;
    return 0;
}
