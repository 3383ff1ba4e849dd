/*
 * Paints two fixed-size pictures in memory and saves each as a bitmap. A painter fills a canvas
 * with its background and lays the rendered icon on top, then the writer wraps the canvas bytes in
 * an SDL surface and saves it. Saving makes no directories, so the icon directory must exist
 * beforehand; make_icons runs write_icons first, which creates it.
 */
#include "installer_pictures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "asset_file.h"
#include "icon.h"
#include "xorshift.h"

namespace asset_tools {

namespace {

// A fixed seed keeps the scattered stars the same from run to run.
constexpr std::uint32_t STAR_SEED = 0x2A17C0DEu;

struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;

    // Three bytes per pixel, rows unpadded. Nothing checks the range, so callers keep x and y
    // inside the canvas.
    std::uint8_t* at(int x, int y) {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                    3];
    }
};

// The icon at `size` laid over the canvas at (left, top), by its alpha.
void put_icon(Canvas& canvas, int size, int left, int top) {
    const std::vector<std::uint8_t> icon = render_icon(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* px =
                &icon[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            std::uint8_t* under = canvas.at(left + x, top + y);
            for (int c = 0; c < 3; ++c) {
                // Adding 127 rounds to nearest: colour 5 at alpha 128 over white gives 33025 / 255
                // = 129.5, stored as 130, where plain division would give 129.
                under[c] = static_cast<std::uint8_t>((px[c] * px[3] + under[c] * (255 - px[3]) + 127) / 255);
            }
        }
    }
}

// The header's banner: white like the header it sits in, with the icon at
// its right, where the installer puts the banner.
Canvas header(const InstallerPicture& picture) {
    Canvas canvas{picture.width, picture.height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(picture.width * picture.height) * 3, 255)};
    constexpr int ICON = 48;
    // For 150 by 57 this is column 98, row 4. The whole icon must fit, as put_icon does not clip.
    put_icon(canvas, ICON, picture.width - ICON - 4, (picture.height - ICON) / 2);
    return canvas;
}

// The welcome picture: the icon's night sky from top to bottom, stars
// scattered over it, and the icon near the top.
Canvas welcome(const InstallerPicture& picture) {
    Canvas canvas{picture.width, picture.height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(picture.width * picture.height) * 3, 0)};
    const int top[3] = {5, 7, 26};
    const int bottom[3] = {22, 29, 68};
    for (int y = 0; y < picture.height; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour; the height must be
        // at least 2.
        const double t = static_cast<double>(y) / (picture.height - 1);
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                canvas.at(x, y)[c] = static_cast<std::uint8_t>(std::lround(top[c] + (bottom[c] - top[c]) * t));
            }
        }
    }
    Xorshift random(STAR_SEED);
    for (int star = 0; star < 60; ++star) {
        const int x = random.below(picture.width);
        const int y = random.below(picture.height);
        const int light = 110 + random.below(146);
        std::uint8_t* px = canvas.at(x, y);
        // The maximum lets a star only brighten the sky. Light 200 gives 180, 190, 200, a slightly
        // blue white.
        px[0] = static_cast<std::uint8_t>(std::max<int>(px[0], light * 9 / 10));
        px[1] = static_cast<std::uint8_t>(std::max<int>(px[1], light * 19 / 20));
        px[2] = static_cast<std::uint8_t>(std::max<int>(px[2], light));
    }
    constexpr int ICON = 128;
    // Drawn after the stars, so its opaque parts cover them.
    put_icon(canvas, ICON, (picture.width - ICON) / 2, 36);
    return canvas;
}

struct Painted {
    // Refers to a namespace constant, which outlives the temporary list in the loop.
    const InstallerPicture& picture;
    Canvas (*paint)(const InstallerPicture&);
};

}  // namespace

bool write_installer_pictures(const std::string& icon_dir, std::string& error) {
    for (const Painted& painted : {Painted{INSTALLER_HEADER, header}, Painted{INSTALLER_WELCOME, welcome}}) {
        const InstallerPicture* picture = &painted.picture;
        std::vector<std::uint8_t> rgb = painted.paint(*picture).rgb;
        // The surface borrows these bytes, so the vector must outlive it; freeing the surface
        // leaves them alone.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), picture->width, picture->height, 24,
                                                                  picture->width * 3, SDL_PIXELFORMAT_RGB24);
        if (surface == nullptr) {
            error = std::string("cannot make a surface: ") + SDL_GetError();
            return false;
        }
        const std::filesystem::path path = std::filesystem::path(icon_dir) / picture->relative_path;
        // SDL writes a picture without alpha as a plain 24-bit bitmap.
        const bool saved = SDL_SaveBMP(surface, path.string().c_str()) == 0;
        SDL_FreeSurface(surface);
        if (!saved) {
            error = "cannot write " + path.string() + ": " + SDL_GetError();
            return false;
        }
    }
    return true;
}

}  // namespace asset_tools
