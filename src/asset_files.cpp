#include "asset_files.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// SDL's own read-only memory stream over bytes of SDL's heap, which closing
// the stream frees. The libraries close it once, when they are done with it.
int SDLCALL close_and_free(SDL_RWops* stream) {
    SDL_free(stream->hidden.mem.base);
    SDL_FreeRW(stream);
    return 0;
}

SDL_RWops* stream_of(const std::vector<Uint8>& bytes) {
    void* copy = SDL_malloc(bytes.size());
    if (copy == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    SDL_RWops* stream = SDL_RWFromConstMem(copy, static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        SDL_free(copy);
        return nullptr;
    }
    stream->close = close_and_free;
    return stream;
}

enum class Reading { in_memory, refused, left_to_library };

// Reads the asset at `path` into a stream of its own, or refuses it with the
// reason set as SDL's error. stat() only looks at the entry: it neither opens
// a pipe nor reads a device. A file's reported size is taken as a first
// word only; files under /proc report none and give more all the same.
Reading read_asset(const char* path, SDL_RWops*& stream) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return Reading::left_to_library;
    }
    if (!S_ISREG(status.st_mode)) {
        SDL_SetError("Couldn't open %s: not a regular file", path);
        return Reading::refused;
    }
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return Reading::left_to_library;
    }
    std::vector<Uint8> bytes;
    const Sint64 reported = SDL_RWsize(file);
    bool too_large = reported > MAX_ASSET_BYTES;
    if (!too_large) {
        bytes.reserve(static_cast<size_t>(std::max<Sint64>(reported, 0)) + 1);
        Uint8 chunk[64 * 1024];
        size_t got = 0;
        while (!too_large && (got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            too_large = static_cast<Sint64>(bytes.size()) > MAX_ASSET_BYTES;
        }
    }
    SDL_RWclose(file);
    if (too_large) {
        SDL_SetError("Couldn't open %s: larger than %d MB", path, static_cast<int>(MAX_ASSET_BYTES >> 20));
        return Reading::refused;
    }
    if (bytes.empty()) {
        // Nothing to decode: the library says what it makes of an empty file.
        return Reading::left_to_library;
    }
    stream = stream_of(bytes);
    return stream != nullptr ? Reading::in_memory : Reading::refused;
}

// Each loader takes the bytes read, closing the stream whatever it makes of
// them, or the path, when the library is to say for itself why it cannot.
template <typename FromStream, typename FromPath>
auto load(const char* path, FromStream from_stream, FromPath from_path) -> decltype(from_path()) {
    SDL_RWops* stream = nullptr;
    switch (read_asset(path, stream)) {
        case Reading::in_memory:
            return from_stream(stream);
        case Reading::left_to_library:
            return from_path();
        case Reading::refused:
            break;
    }
    return nullptr;
}

}  // namespace

Mix_Chunk* load_sound_file(const char* path) {
    return load(
        path, [](SDL_RWops* stream) { return Mix_LoadWAV_RW(stream, 1); }, [path] { return Mix_LoadWAV(path); });
}

// As IMG_Load does, the file's extension names the format for the few that
// cannot be told by their first bytes.
SDL_Surface* load_image_file(const char* path) {
    const char* dot = std::strrchr(path, '.');
    const char* extension = dot != nullptr ? dot + 1 : nullptr;
    return load(
        path, [extension](SDL_RWops* stream) { return IMG_LoadTyped_RW(stream, 1, extension); },
        [path] { return IMG_Load(path); });
}

TTF_Font* open_font_file(const char* path, int points) {
    return load(
        path, [points](SDL_RWops* stream) { return TTF_OpenFontRW(stream, 1, points); },
        [path, points] { return TTF_OpenFont(path, points); });
}
