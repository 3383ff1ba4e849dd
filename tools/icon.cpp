#include "icon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "asset_file.h"
#include "game.h"

namespace asset_tools {

namespace {

struct Rgb {
    int r, g, b;
};

// One filled shape of the icon, in design units (0 to ICON_DESIGN_SIZE). The
// fill runs from `top` at the shape's highest point to `bottom` at its lowest;
// the two are equal for a plain colour.
struct Shape {
    enum class Kind { box, disc, triangle };
    Kind kind;
    double x[3];  // box: left, width, corner radius; disc: centre x, radius; triangle: corners
    double y[3];  // box: top, height; disc: centre y; triangle: corners
    Rgb top;
    Rgb bottom;
};

Shape box(double left, double top, double width, double height, double corner, Rgb fill_top,
          Rgb fill_bottom) {
    return {Shape::Kind::box, {left, width, corner}, {top, height, 0.0}, fill_top, fill_bottom};
}

Shape disc(double cx, double cy, double radius, Rgb fill) {
    return {Shape::Kind::disc, {cx, radius, 0.0}, {cy, 0.0, 0.0}, fill, fill};
}

Shape triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb fill) {
    return {Shape::Kind::triangle, {ax, bx, cx}, {ay, by, cy}, fill, fill};
}

Rgb rgb(const SDL_Color& c) { return {c.r, c.g, c.b}; }

// The shape drawn `factor` times as large about the icon's centre.
Shape scaled_about_centre(Shape s, double factor) {
    constexpr double centre = ICON_DESIGN_SIZE / 2.0;
    auto place = [&](double& v) { v = centre + (v - centre) * factor; };
    switch (s.kind) {
        case Shape::Kind::box:
            place(s.x[0]);
            place(s.y[0]);
            s.x[1] *= factor;
            s.x[2] *= factor;
            s.y[1] *= factor;
            break;
        case Shape::Kind::disc:
            place(s.x[0]);
            place(s.y[0]);
            s.x[1] *= factor;
            break;
        case Shape::Kind::triangle:
            for (int i = 0; i < 3; ++i) {
                place(s.x[i]);
                place(s.y[i]);
            }
            break;
    }
    return s;
}

enum class IconForm { tile, maskable };

// The picture, back to front. Sizes and colours are the game's own: the ship,
// an enemy and a player's shot as the game makes them, drawn 2.2 icon units
// per game pixel, stacked in the middle of a rounded tile of dark sky. The
// maskable form fills the whole square with the sky and draws the figures
// smaller, so that the ship's wide base stays inside the circle a mask keeps.
std::vector<Shape> icon_shapes(IconForm form = IconForm::tile) {
    const Player ship;
    const Enemy enemy(0.0f, 0.0f);
    const Bullet shot(0.0f, 0.0f, false);
    constexpr double unit = 2.2;
    constexpr double centre = ICON_DESIGN_SIZE / 2.0;

    std::vector<Shape> shapes;
    if (form == IconForm::maskable) {
        shapes.push_back(box(0, 0, ICON_DESIGN_SIZE, ICON_DESIGN_SIZE, 0, {5, 7, 26}, {22, 29, 68}));
    } else {
        shapes.push_back(box(8, 8, 240, 240, 40, {5, 7, 26}, {22, 29, 68}));
    }
    const Rgb star_white{235, 240, 255};
    const Rgb star_blue{170, 200, 255};
    const Rgb star_warm{255, 225, 170};
    shapes.push_back(disc(42, 58, 3.0, star_white));
    shapes.push_back(disc(210, 46, 2.5, star_blue));
    shapes.push_back(disc(54, 146, 2.0, star_warm));
    shapes.push_back(disc(206, 132, 3.0, star_white));
    shapes.push_back(disc(38, 214, 2.0, star_blue));
    shapes.push_back(disc(218, 212, 2.5, star_white));
    const std::size_t figures = shapes.size();

    // The enemy: a square body with two round black eyes, each of radius 5
    // centred on row 15, in columns 10 and 30, as the game paints a square one.
    const double enemy_size = enemy.width * unit;
    const double enemy_left = centre - enemy_size / 2.0;
    const double enemy_top = 28;
    const Rgb magenta = rgb(enemy.colors[4]);
    shapes.push_back(box(enemy_left, enemy_top, enemy_size, enemy.height * unit, 0, magenta, magenta));
    for (const int eye_column : {10, 30}) {
        shapes.push_back(disc(enemy_left + eye_column * unit, enemy_top + 15 * unit, 5 * unit, rgb(BLACK)));
    }

    // The shot on its way up, between the enemy and the ship.
    const double shot_top = enemy_top + enemy.height * unit + 12;
    const Rgb shot_colour = rgb(shot.color);
    shapes.push_back(box(centre - shot.width * unit / 2.0, shot_top, shot.width * unit, shot.height * unit, 0,
                         shot_colour, shot_colour));

    // The ship: apex at the top centre, base on its bottom row.
    const double ship_top = shot_top + shot.height * unit + 7;
    const double ship_half = ship.width * unit / 2.0;
    const double ship_bottom = ship_top + ship.height * unit;
    shapes.push_back(triangle(centre, ship_top, centre - ship_half, ship_bottom, centre + ship_half, ship_bottom,
                              rgb(ship.base_color)));
    if (form == IconForm::maskable) {
        for (std::size_t i = figures; i < shapes.size(); ++i) {
            shapes[i] = scaled_about_centre(shapes[i], 0.72);
        }
    }
    return shapes;
}

double fill_top(const Shape& s) {
    switch (s.kind) {
        case Shape::Kind::box:
            return s.y[0];
        case Shape::Kind::disc:
            return s.y[0] - s.x[1];
        case Shape::Kind::triangle:
            break;
    }
    return std::min({s.y[0], s.y[1], s.y[2]});
}

double fill_height(const Shape& s) {
    switch (s.kind) {
        case Shape::Kind::box:
            return s.y[1];
        case Shape::Kind::disc:
            return 2.0 * s.x[1];
        case Shape::Kind::triangle:
            break;
    }
    return std::max({s.y[0], s.y[1], s.y[2]}) - fill_top(s);
}

bool contains(const Shape& s, double px, double py) {
    switch (s.kind) {
        case Shape::Kind::box: {
            const double left = s.x[0], width = s.x[1], corner = s.x[2];
            const double top = s.y[0], height = s.y[1];
            if (px < left || px > left + width || py < top || py > top + height) {
                return false;
            }
            // Within a corner's square only the quarter disc counts.
            const double nx = std::clamp(px, left + corner, left + width - corner);
            const double ny = std::clamp(py, top + corner, top + height - corner);
            return (px - nx) * (px - nx) + (py - ny) * (py - ny) <= corner * corner;
        }
        case Shape::Kind::disc: {
            const double dx = px - s.x[0];
            const double dy = py - s.y[0];
            return dx * dx + dy * dy <= s.x[1] * s.x[1];
        }
        case Shape::Kind::triangle:
            break;
    }
    // Inside when the point lies on the same side of all three edges.
    double sides[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        sides[i] = (s.x[j] - s.x[i]) * (py - s.y[i]) - (s.y[j] - s.y[i]) * (px - s.x[i]);
    }
    return (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) || (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
}

// The fill at height `py`, as each channel of a linear gradient.
void add_fill(const Shape& s, double py, double sum[3]) {
    const double t = std::clamp((py - fill_top(s)) / fill_height(s), 0.0, 1.0);
    sum[0] += s.top.r + (s.bottom.r - s.top.r) * t;
    sum[1] += s.top.g + (s.bottom.g - s.top.g) * t;
    sum[2] += s.top.b + (s.bottom.b - s.top.b) * t;
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string hex(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

bool same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

std::string icon_png_relative_path(int size) {
    const std::string side = std::to_string(size);
    return "hicolor/" + side + "x" + side + "/apps/zarkovane.png";
}

std::string web_icon_relative_path(int size) { return "icon-" + std::to_string(size) + ".png"; }

namespace {

// Each pixel is the average of 8 by 8 samples, each taking the colour of the
// front-most shape under it; samples outside every shape are transparent.
std::vector<std::uint8_t> render_shapes(const std::vector<Shape>& shapes, int size) {
    constexpr int SAMPLES = 8;
    const double scale = static_cast<double>(ICON_DESIGN_SIZE) / size;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0.0, 0.0, 0.0};
            int covered = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const double px = (x + (sx + 0.5) / SAMPLES) * scale;
                    const double py = (y + (sy + 0.5) / SAMPLES) * scale;
                    const auto front = std::find_if(shapes.rbegin(), shapes.rend(),
                                                    [&](const Shape& s) { return contains(s, px, py); });
                    if (front != shapes.rend()) {
                        add_fill(*front, py, sum);
                        ++covered;
                    }
                }
            }
            if (covered == 0) {
                continue;
            }
            std::uint8_t* px = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                     static_cast<std::size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                px[c] = to_byte(sum[c] / covered);
            }
            px[3] = to_byte(255.0 * covered / (SAMPLES * SAMPLES));
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> render_icon(int size) { return render_shapes(icon_shapes(), size); }

std::vector<std::uint8_t> render_maskable_icon(int size) {
    return render_shapes(icon_shapes(IconForm::maskable), size);
}

std::string icon_svg() {
    const std::string side = number(ICON_DESIGN_SIZE);
    std::string defs;
    std::string body;
    int gradients = 0;
    for (const Shape& s : icon_shapes()) {
        std::string fill = hex(s.top);
        if (!same(s.top, s.bottom)) {
            const std::string id = "fill" + std::to_string(gradients++);
            // In the picture's own units: some renderers misread fractions of
            // the shape's bounds.
            defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
                    number(fill_top(s)) + "\" x2=\"0\" y2=\"" + number(fill_top(s) + fill_height(s)) + "\">\n"
                    "      <stop offset=\"0\" stop-color=\"" + hex(s.top) + "\"/>\n"
                    "      <stop offset=\"1\" stop-color=\"" + hex(s.bottom) + "\"/>\n"
                    "    </linearGradient>\n";
            fill = "url(#" + id + ")";
        }
        switch (s.kind) {
            case Shape::Kind::box:
                body += "  <rect x=\"" + number(s.x[0]) + "\" y=\"" + number(s.y[0]) + "\" width=\"" +
                        number(s.x[1]) + "\" height=\"" + number(s.y[1]) + "\"";
                if (s.x[2] > 0) {
                    body += " rx=\"" + number(s.x[2]) + "\"";
                }
                break;
            case Shape::Kind::disc:
                body += "  <circle cx=\"" + number(s.x[0]) + "\" cy=\"" + number(s.y[0]) + "\" r=\"" +
                        number(s.x[1]) + "\"";
                break;
            case Shape::Kind::triangle:
                body += "  <polygon points=\"";
                for (int i = 0; i < 3; ++i) {
                    body += (i > 0 ? " " : "") + number(s.x[i]) + "," + number(s.y[i]);
                }
                body += "\"";
                break;
        }
        body += " fill=\"" + fill + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Zarkovane's icon, written by tools/make_icons. -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
           "\" viewBox=\"0 0 " + side + " " + side + "\">\n" +
           (defs.empty() ? "" : "  <defs>\n" + defs + "  </defs>\n") + body + "</svg>\n";
}

bool write_icons(const std::string& icon_dir, std::string& error) {
    const std::filesystem::path root(icon_dir);
    for (const int size : ICON_SIZES) {
        std::vector<std::uint8_t> pixels = render_icon(size);
        if (!write_png(root / icon_png_relative_path(size), pixels, size, size, SDL_PIXELFORMAT_RGBA32, error)) {
            return false;
        }
    }
    const std::string svg = icon_svg();
    return write_file(root / ICON_SVG_RELATIVE_PATH, std::vector<std::uint8_t>(svg.begin(), svg.end()), error);
}

bool write_window_icon(const std::string& assets_dir, std::string& error) {
    std::vector<std::uint8_t> pixels = render_icon(WINDOW_ICON_SIZE);
    return write_png(std::filesystem::path(assets_dir) / WINDOW_ICON_RELATIVE_PATH, pixels, WINDOW_ICON_SIZE,
                     WINDOW_ICON_SIZE, SDL_PIXELFORMAT_RGBA32, error);
}

bool write_web_icons(const std::string& web_icon_dir, std::string& error) {
    const std::filesystem::path root(web_icon_dir);
    for (const int size : WEB_ICON_SIZES) {
        std::vector<std::uint8_t> pixels = render_icon(size);
        if (!write_png(root / web_icon_relative_path(size), pixels, size, size, SDL_PIXELFORMAT_RGBA32, error)) {
            return false;
        }
    }
    std::vector<std::uint8_t> pixels = render_maskable_icon(WEB_MASKABLE_ICON_SIZE);
    return write_png(root / WEB_MASKABLE_ICON_RELATIVE_PATH, pixels, WEB_MASKABLE_ICON_SIZE, WEB_MASKABLE_ICON_SIZE,
                     SDL_PIXELFORMAT_RGBA32, error);
}

}  // namespace asset_tools
