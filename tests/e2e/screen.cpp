/*
 * Turns the pixels of a captured frame into facts a test can assert on: the ship's column, the
 * extent of the enemy formation, the amount of a colour in a rectangle, and whether a text stands
 * at a given place. Colours are compared for exact equality, with no tolerance. For text, a
 * Typesetter rasterises a line into a mask, match_text lays the mask over the image and tallies
 * the hits, and shows_text judges the tallies. The functions keep no state between calls; a
 * Typesetter owns its font until it is destroyed.
 */
#include "screen.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace e2e {

namespace {
// N is deduced from the table, so a table in screen_facts can change length without a change here.
template <std::size_t N>
bool is_one_of(const int (&colors)[N][3], const Rgb& color) {
    return std::any_of(std::begin(colors), std::end(colors), [&color](const int(&c)[3]) { return rgb(c) == color; });
}
}  // namespace

bool is_enemy_color(const Rgb& color) { return is_one_of(screen_facts::colors::ENEMY_BODIES, color); }

bool is_ship_color(const Rgb& color) { return is_one_of(screen_facts::colors::SHIP_SHADES, color); }

std::optional<int> ship_center(const Image& image, int row, int min_run) {
    int best_start = -1;
    int best_length = 0;
    int start = -1;
    // x runs one column past the right edge, where `ship` is false without a pixel being read.
    // That closes a run touching the edge, which would otherwise go unmeasured.
    for (int x = 0; x <= image.width(); ++x) {
        const bool ship = x < image.width() && is_ship_color(image.at(x, row));
        if (ship && start < 0) {
            start = x;
        } else if (!ship && start >= 0) {
            // Strictly longer, so of two runs of equal length the left one is kept.
            if (x - start > best_length) {
                best_length = x - start;
                best_start = start;
            }
            start = -1;
        }
    }
    if (best_length < min_run) {
        return std::nullopt;
    }
    // A run of 31 from column 100 gives 100 + 15 = 115, its exact middle; a run of 30 gives 100 +
    // 14 = 114, the left one of its two middle columns.
    return best_start + (best_length - 1) / 2;
}

EnemyPixels enemy_pixels(const Image& image, int top, int bottom, int row_threshold) {
    constexpr int COLUMN_THRESHOLD = 8;
    EnemyPixels result;
    std::vector<int> in_column(static_cast<size_t>(image.width()), 0);
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        int in_row = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (is_enemy_color(image.at(x, y))) {
                ++in_row;
                ++in_column[static_cast<size_t>(x)];
            }
        }
        // The total takes in rows below the threshold too; the threshold only decides which rows
        // may mark the top and bottom.
        result.count += in_row;
        if (in_row >= row_threshold) {
            if (result.top_row < 0) {
                result.top_row = y;
            }
            result.bottom_row = y;
        }
    }
    // The column sums are complete only after the last row, so the horizontal extent needs this
    // second pass. Both ends stay -1 if no column reaches the threshold.
    for (int x = 0; x < image.width(); ++x) {
        if (in_column[static_cast<size_t>(x)] >= COLUMN_THRESHOLD) {
            result.min_x = result.min_x < 0 ? x : result.min_x;
            result.max_x = x;
        }
    }
    return result;
}

int count_color(const Image& image, int x, int y, int w, int h, const Rgb& color) {
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            if (image.contains(column, row) && image.at(column, row) == color) {
                ++count;
            }
        }
    }
    return count;
}

// Pixels outside the image count neither here nor in count_color, so the two results add up to w *
// h only for a rectangle that lies wholly inside.
int count_other_than(const Image& image, int x, int y, int w, int h, const Rgb& color) {
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            if (image.contains(column, row) && image.at(column, row) != color) {
                ++count;
            }
        }
    }
    return count;
}

Typesetter::Typesetter(const std::string& font_path, int points) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error_ = TTF_GetError();
        return;
    }
    font_ = TTF_OpenFont(font_path.c_str(), points);
    if (font_ == nullptr) {
        error_ = TTF_GetError();
    }
}

Typesetter::~Typesetter() {
    if (font_ != nullptr) {
        TTF_CloseFont(font_);
    }
}

// On failure the mask is empty, and shows_text then answers false because there are no glyph
// pixels.
TextMask Typesetter::render(const std::string& text) const {
    TextMask mask;
    if (font_ == nullptr) {
        return mask;
    }
    // Solid mode gives an 8-bit surface: index 0 is the background, anything
    // else is the glyphs.
    SDL_Surface* surface = TTF_RenderText_Solid(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        return mask;
    }
    mask.width = surface->w;
    mask.height = surface->h;
    mask.set.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    SDL_LockSurface(surface);
    const auto* bytes = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            // Rows in the surface are `pitch` bytes apart, which can be more than its width; the
            // mask is packed without such padding.
            const bool set = bytes[y * surface->pitch + x] != 0;
            mask.set[static_cast<size_t>(y) * static_cast<size_t>(surface->w) + static_cast<size_t>(x)] = set;
            mask.set_count += set ? 1 : 0;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

TextMatch match_text(const Image& image, const TextMask& mask, int left, int top, const Rgb& color) {
    TextMatch match;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const bool glyph = mask.set[static_cast<size_t>(y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x)];
            // A mask pixel beyond the image counts as not in colour, so a text that is partly cut
            // off fails shows_text.
            const bool in_color = image.contains(left + x, top + y) && image.at(left + x, top + y) == color;
            if (glyph) {
                ++match.glyph_pixels;
                match.glyph_pixels_in_color += in_color ? 1 : 0;
            } else {
                ++match.background_pixels;
                match.background_pixels_in_color += in_color ? 1 : 0;
            }
        }
    }
    return match;
}

bool shows_text(const Image& image, const TextMask& mask, int left, int top, const Rgb& color) {
    const TextMatch match = match_text(image, mask, left, top, color);
    // With 200 background pixels, 99 in the colour still pass and 100 do not. This limit keeps a
    // plain filled area, where every glyph pixel matches too, from passing as text.
    return match.glyph_pixels > 0 && match.glyph_pixels_in_color == match.glyph_pixels &&
           match.background_pixels_in_color * 2 < match.background_pixels;
}

}  // namespace e2e
