#include "asset_files.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An asset's bytes with a read position: the stream the libraries decode from.
struct AssetBytes {
    std::vector<Uint8> bytes;
    Sint64 position = 0;
};

AssetBytes& bytes_of(SDL_RWops* stream) { return *static_cast<AssetBytes*>(stream->hidden.unknown.data1); }

Sint64 SDLCALL bytes_size(SDL_RWops* stream) { return static_cast<Sint64>(bytes_of(stream).bytes.size()); }

// Like SDL's own memory streams, a seek stops at either end.
Sint64 SDLCALL bytes_seek(SDL_RWops* stream, Sint64 offset, int whence) {
    AssetBytes& asset = bytes_of(stream);
    const Sint64 size = static_cast<Sint64>(asset.bytes.size());
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = asset.position;
    } else if (whence == RW_SEEK_END) {
        base = size;
    } else if (whence != RW_SEEK_SET) {
        return SDL_SetError("Unknown value for 'whence'");
    }
    // The offset is clamped first, so that the sum cannot overflow.
    asset.position = std::clamp(base + std::clamp(offset, -size, size), Sint64{0}, size);
    return asset.position;
}

size_t SDLCALL bytes_read(SDL_RWops* stream, void* destination, size_t size, size_t count) {
    AssetBytes& asset = bytes_of(stream);
    if (size == 0) {
        return 0;
    }
    const size_t left = asset.bytes.size() - static_cast<size_t>(asset.position);
    const size_t whole = std::min(count, left / size);
    if (whole > 0) {
        std::memcpy(destination, asset.bytes.data() + asset.position, whole * size);
        asset.position += static_cast<Sint64>(whole * size);
    }
    return whole;
}

size_t SDLCALL bytes_write(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("An asset is read only");
    return 0;
}

// The libraries close the stream once, when they are done with it; the bytes
// go with it.
int SDLCALL bytes_close(SDL_RWops* stream) {
    delete &bytes_of(stream);
    SDL_FreeRW(stream);
    return 0;
}

SDL_RWops* stream_of(std::vector<Uint8>&& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        return nullptr;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = bytes_size;
    stream->seek = bytes_seek;
    stream->read = bytes_read;
    stream->write = bytes_write;
    stream->close = bytes_close;
    stream->hidden.unknown.data1 = new AssetBytes{std::move(bytes)};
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
    stream = stream_of(std::move(bytes));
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
