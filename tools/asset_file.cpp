/*
 * Turns raw pixels into a PNG in memory and puts bytes on disk, creating missing folders on the
 * way. write_png chains the two steps, so a picture that fails to encode leaves the disk
 * untouched. A failure returns false with its reason in `error`, which success leaves as it was.
 */
#include "asset_file.h"

#include <SDL_image.h>

#include <fstream>
#include <system_error>

namespace asset_tools {

namespace {
bool make_parent_directories(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // A folder that already exists leaves `ec` clear although the call returns false, so `ec` is
    // what gets tested.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    return true;
}
}  // namespace

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (!make_parent_directories(path, error)) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write error still shows in the check below, as
    // does a failed open.
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool encode_png(std::vector<std::uint8_t>& pixels, int width, int height, Uint32 format,
                std::vector<std::uint8_t>& png, std::string& error) {
    // The surface borrows `pixels` without copying: they must hold height rows of width * bytes
    // per pixel, unpadded, and outlive the surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), width, height, SDL_BITSPERPIXEL(format), width * SDL_BYTESPERPIXEL(format), format);
    if (surface == nullptr) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    // Deflate never makes the picture much larger than its raw pixels.
    std::vector<std::uint8_t> buffer(pixels.size() * 2 + 4096);
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 keeps `memory` open, because its position afterwards gives the PNG's length.
    const bool encoded = memory != nullptr && IMG_SavePNG_RW(surface, memory, 0) == 0;
    if (!encoded) {
        error = std::string("cannot encode a PNG picture: ") + SDL_GetError();
    } else {
        buffer.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
        png = std::move(buffer);
    }
    if (memory != nullptr) {
        SDL_RWclose(memory);
    }
    SDL_FreeSurface(surface);
    return encoded;
}

bool write_png(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels, int width, int height,
               Uint32 format, std::string& error) {
    std::vector<std::uint8_t> png;
    return encode_png(pixels, width, height, format, png, error) && write_file(path, png, error);
}

}  // namespace asset_tools
