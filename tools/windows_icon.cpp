#include "windows_icon.h"

#include <SDL.h>

#include <filesystem>

#include "asset_file.h"
#include "icon.h"

namespace asset_tools {

namespace {

constexpr int PNG_FROM_SIZE = 256;
constexpr std::size_t DIRECTORY_SIZE = 6;
constexpr std::size_t ENTRY_SIZE = 16;
constexpr std::size_t BITMAP_HEADER_SIZE = 40;

// Little-endian fields, as every structure of the file has them.
void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

// One picture as an icon bitmap: the header of a bitmap twice the height
// (colour and mask stacked), the colour rows in BGRA from the bottom up, then
// the one-bit mask rows, set where the picture is fully transparent, for
// whatever still draws without alpha.
std::vector<std::uint8_t> icon_bitmap(const std::vector<std::uint8_t>& rgba, int size) {
    const std::size_t side = static_cast<std::size_t>(size);
    const std::size_t mask_stride = (side + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, BITMAP_HEADER_SIZE);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size * 2));
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // uncompressed
    put32(out, static_cast<std::uint32_t>(side * side * 4 + mask_stride * side));
    for (int unused = 0; unused < 4; ++unused) {  // resolution, palette sizes
        put32(out, 0);
    }
    for (std::size_t row = side; row-- > 0;) {
        for (std::size_t x = 0; x < side; ++x) {
            const std::uint8_t* px = &rgba[(row * side + x) * 4];
            out.insert(out.end(), {px[2], px[1], px[0], px[3]});
        }
    }
    for (std::size_t row = side; row-- > 0;) {
        std::vector<std::uint8_t> mask(mask_stride, 0);
        for (std::size_t x = 0; x < side; ++x) {
            if (rgba[(row * side + x) * 4 + 3] == 0) {
                mask[x / 8] = static_cast<std::uint8_t>(mask[x / 8] | (0x80u >> (x % 8)));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

bool windows_icon(std::vector<std::uint8_t>& ico, std::string& error) {
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : WINDOWS_ICON_SIZES) {
        std::vector<std::uint8_t> pixels = render_icon(size);
        std::vector<std::uint8_t> image;
        if (size < PNG_FROM_SIZE) {
            image = icon_bitmap(pixels, size);
        } else if (!encode_png(pixels, size, size, SDL_PIXELFORMAT_RGBA32, image, error)) {
            return false;
        }
        images.push_back(std::move(image));
    }

    ico.clear();
    put16(ico, 0);  // reserved
    put16(ico, 1);  // an icon, not a cursor
    put16(ico, static_cast<unsigned>(images.size()));
    std::size_t offset = DIRECTORY_SIZE + ENTRY_SIZE * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = WINDOWS_ICON_SIZES[i];
        // A side of 256 is written as 0.
        ico.push_back(static_cast<std::uint8_t>(size % 256));
        ico.push_back(static_cast<std::uint8_t>(size % 256));
        ico.push_back(0);  // no palette
        ico.push_back(0);  // reserved
        put16(ico, 1);     // planes
        put16(ico, 32);    // bits per pixel
        put32(ico, static_cast<std::uint32_t>(images[i].size()));
        put32(ico, static_cast<std::uint32_t>(offset));
        offset += images[i].size();
    }
    for (const std::vector<std::uint8_t>& image : images) {
        ico.insert(ico.end(), image.begin(), image.end());
    }
    return true;
}

bool write_windows_icon(const std::string& icon_dir, std::string& error) {
    std::vector<std::uint8_t> ico;
    return windows_icon(ico, error) &&
           write_file(std::filesystem::path(icon_dir) / WINDOWS_ICON_RELATIVE_PATH, ico, error);
}

}  // namespace asset_tools
