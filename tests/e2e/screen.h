// Reading a captured frame of the game: where the ship is, where the enemies
// are, which colour fills a spot, and whether a given text is shown.
#pragma once

#include <SDL_ttf.h>

#include <optional>
#include <string>
#include <vector>

#include "screen_facts.h"
#include "x_session.h"

namespace e2e {

constexpr Rgb rgb(const int (&color)[3]) {
    return {static_cast<std::uint8_t>(color[0]), static_cast<std::uint8_t>(color[1]),
            static_cast<std::uint8_t>(color[2])};
}

// Colours the game draws with, as the browser tests know them too
// (tests/screen_facts.json).
inline constexpr Rgb BLACK_RGB = rgb(screen_facts::colors::BLACK);
inline constexpr Rgb WHITE_RGB = rgb(screen_facts::colors::WHITE);
inline constexpr Rgb GREEN_RGB = rgb(screen_facts::colors::GREEN);
inline constexpr Rgb RED_RGB = rgb(screen_facts::colors::RED);
inline constexpr Rgb PANEL_BG = rgb(screen_facts::colors::PANEL_BACKGROUND);
inline constexpr Rgb TEXT_COLOR = rgb(screen_facts::colors::TEXT);
inline constexpr Rgb BORDER_COLOR = rgb(screen_facts::colors::BORDER);
inline constexpr Rgb BUTTON_COLOR = rgb(screen_facts::colors::BUTTON);
inline constexpr Rgb BUTTON_HIGHLIGHT = rgb(screen_facts::colors::BUTTON_HIGHLIGHT);
inline constexpr Rgb SLIDER_BG = rgb(screen_facts::colors::SLIDER_BACKGROUND);
inline constexpr Rgb SLIDER_FILL = rgb(screen_facts::colors::SLIDER_FILL);
inline constexpr Rgb SLIDER_KNOB = rgb(screen_facts::colors::SLIDER_KNOB);

// The enemies' five body colours.
bool is_enemy_color(const Rgb& color);

// The ship in any of its shades (full green at 3 lives, darker below).
bool is_ship_color(const Rgb& color);

// The middle column of the longest run of ship pixels on `row` that is at
// least `min_run` long.
std::optional<int> ship_center(const Image& image, int row, int min_run = 30);

// Where the enemies' body colours are, counted only in rows [top, bottom).
struct EnemyPixels {
    int count = 0;
    // The first and last columns holding at least 8 enemy pixels.
    int min_x = -1;
    int max_x = -1;
    // The first and last rows holding at least `row_threshold` enemy pixels:
    // the top and bottom of the formation, unmoved by a stray pixel of an
    // explosion ring or a bullet.
    int top_row = -1;
    int bottom_row = -1;
};
EnemyPixels enemy_pixels(const Image& image, int top, int bottom, int row_threshold = 20);

// Pixels of exactly `color` in the rectangle {x, y, w, h}.
int count_color(const Image& image, int x, int y, int w, int h, const Rgb& color);

// Pixels in the rectangle that are not `color`.
int count_other_than(const Image& image, int x, int y, int w, int h, const Rgb& color);

// One line of text rasterised exactly as the game does it (SDL_ttf's solid
// mode at the given point size), as a mask of set pixels.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<bool> set;
    int set_count = 0;
};

class Typesetter {
public:
    Typesetter(const std::string& font_path, int points);
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    bool ok() const { return font_ != nullptr; }
    const std::string& error() const { return error_; }
    TextMask render(const std::string& text) const;

private:
    TTF_Font* font_ = nullptr;
    std::string error_;
};

// How a text mask placed with its top-left corner at (left, top) compares
// with the image: glyph pixels of `color`, and other pixels in its box that
// also have that colour.
struct TextMatch {
    int glyph_pixels = 0;
    int glyph_pixels_in_color = 0;
    int background_pixels = 0;
    int background_pixels_in_color = 0;
};
TextMatch match_text(const Image& image, const TextMask& mask, int left, int top, const Rgb& color);

// The text is shown: every glyph pixel has the colour, and the box is not
// simply filled with it.
bool shows_text(const Image& image, const TextMask& mask, int left, int top, const Rgb& color);

// The left edge at which the game puts a text centred on `center_x`.
inline int centered_left(const TextMask& mask, int center_x) { return center_x - mask.width / 2; }

}  // namespace e2e
