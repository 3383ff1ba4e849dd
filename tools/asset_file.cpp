#include "asset_file.h"

#include <SDL_image.h>

#include <fstream>
#include <system_error>

namespace asset_tools {

namespace {
bool make_parent_directories(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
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
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool write_png(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels, int width, int height,
               Uint32 format, std::string& error) {
    if (!make_parent_directories(path, error)) {
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), width, height, SDL_BITSPERPIXEL(format), width * SDL_BYTESPERPIXEL(format), format);
    if (surface == nullptr) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    const int saved = IMG_SavePNG(surface, path.string().c_str());
    SDL_FreeSurface(surface);
    if (saved != 0) {
        error = "cannot write " + path.string() + ": " + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace asset_tools
