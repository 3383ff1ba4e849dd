// Writes a picture scaled down to a given size, for the events fuzzer's own
// copy of the game's assets:
//
//   shrink_image <picture.png> <out.png> <width> <height>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: shrink_image <picture.png> <out.png> <width> <height>\n");
        return 2;
    }
    SDL_Surface* picture = IMG_Load(argv[1]);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, std::atoi(argv[3]), std::atoi(argv[4]), 32,
                                                        SDL_PIXELFORMAT_RGB888);
    const bool written = picture != nullptr && small != nullptr &&
                         SDL_BlitScaled(picture, nullptr, small, nullptr) == 0 && IMG_SavePNG(small, argv[2]) == 0;
    if (!written) {
        std::fprintf(stderr, "shrink_image: %s\n", SDL_GetError());
    }
    SDL_FreeSurface(small);
    SDL_FreeSurface(picture);
    return written ? 0 : 1;
}
