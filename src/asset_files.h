// Opening the game's data files only when they are ordinary files.
//
// The assets are read by relative path from wherever the game was started, so
// what sits at a path is not ours to trust: a named pipe would block start-up
// in open() and a link to a device such as /dev/zero would be read for ever.
// Each loader checks first that the path names a regular file (links
// followed); anything else fails at once, like a broken file, with the reason
// in SDL's error text. A path that cannot be looked at (missing, a link loop)
// goes to the library as before, which reports it in its own words.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

Mix_Chunk* load_sound_file(const char* path);
SDL_Surface* load_image_file(const char* path);
TTF_Font* open_font_file(const char* path, int points);
