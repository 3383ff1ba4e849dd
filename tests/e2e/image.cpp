/*
 * Unpacks a capture's 0x00RRGGBB words into colours, for one pixel or a whole PNG, and words
 * colours for test messages.
 */
#include "image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sstream>
#include <utility>

namespace e2e {

std::string describe(const Rgb& color) {
    std::ostringstream text;
    // Without int{} the stream would print each byte as a character, not a number.
    text << "(" << int{color.r} << ", " << int{color.g} << ", " << int{color.b} << ")";
    return text.str();
}

Image::Image(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Rgb Image::at(int x, int y) const {
    // Outside the picture, or in an empty one, the result is black, just like a real black pixel.
    if (!contains(x, y)) {
        return {};
    }
    // Rows lie end to end: at width 800, (10, 2) is word 1610.
    const std::uint32_t word = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word)};
}

bool Image::save_png(const std::string& path, std::string& error) const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    for (const std::uint32_t word : pixels_) {
        rgb.push_back(static_cast<std::uint8_t>(word >> 16));
        rgb.push_back(static_cast<std::uint8_t>(word >> 8));
        rgb.push_back(static_cast<std::uint8_t>(word));
    }
    // The surface borrows the bytes of `rgb`, tightly packed at three per pixel, so the vector
    // must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), width_, height_, 24, width_ * 3, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) {
        error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace e2e
