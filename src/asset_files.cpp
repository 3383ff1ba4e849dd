#include "asset_files.h"

#include <SDL_image.h>
#include <sys/stat.h>

namespace {
// False, with the reason set as SDL's error, when something other than a
// regular file is there. stat() only looks at the entry: it neither opens a
// pipe nor reads a device.
bool nothing_but_a_regular_file(const char* path) {
    struct stat status {};
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        SDL_SetError("Couldn't open %s: not a regular file", path);
        return false;
    }
    return true;
}
}  // namespace

Mix_Chunk* load_sound_file(const char* path) {
    return nothing_but_a_regular_file(path) ? Mix_LoadWAV(path) : nullptr;
}

SDL_Surface* load_image_file(const char* path) {
    return nothing_but_a_regular_file(path) ? IMG_Load(path) : nullptr;
}

TTF_Font* open_font_file(const char* path, int points) {
    return nothing_but_a_regular_file(path) ? TTF_OpenFont(path, points) : nullptr;
}
