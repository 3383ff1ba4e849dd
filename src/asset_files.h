// Opening the game's data files only when they are ordinary files of a
// sensible size.
//
// The assets are read by relative path from wherever the game was started, so
// what sits at a path is not ours to trust: a named pipe would block start-up
// in open(), a link to a device such as /dev/zero or to a file such as
// /proc/self/pagemap would be read for ever, and a huge sparse file would be
// decoded into as much memory. Each loader checks first that the path names a
// regular file (links followed), then reads it whole into memory, at most
// MAX_ASSET_BYTES of it, and hands the libraries those bytes. Anything else
// fails at once, like a broken file, with the reason in SDL's error text. A
// path that cannot be looked at or opened (missing, a link loop, no
// permission) goes to the library as before, which reports it in its own
// words.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

// Far more than any of the game's own files (the largest, the font, is under
// half a megabyte), and little enough to hold in memory for a moment.
inline constexpr Sint64 MAX_ASSET_BYTES = Sint64{64} * 1024 * 1024;

Mix_Chunk* load_sound_file(const char* path);
SDL_Surface* load_image_file(const char* path);
// The font keeps reading its file for as long as it is open: it reads the
// bytes read here, which TTF_CloseFont releases with the font.
TTF_Font* open_font_file(const char* path, int points);
