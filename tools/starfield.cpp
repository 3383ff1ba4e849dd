/*
 * Builds the picture by adding light to a floating-point canvas and converting it to bytes once at
 * the end. The sky gradient and its haze go down first, then small, medium and bright stars are
 * added on top, so overlapping features brighten each other instead of replacing what is below.
 * The star passes share one random generator, which makes their order and their number of draws
 * part of the result. The finished bytes are returned to the caller or saved as a PNG.
 */
#include "starfield.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "asset_file.h"
#include "xorshift.h"

namespace asset_tools {

namespace {

constexpr int W = STARFIELD_WIDTH;
constexpr int H = STARFIELD_HEIGHT;

// The same sky every time.
using SkyRandom = Xorshift;

// Serves as per-channel weights for a star or haze, or as direct light levels when added with
// amount 1.0, as the sky is.
struct Tint {
    double r, g, b;
};

// Star colours: mostly white, some bluish, some warm.
constexpr Tint STAR_TINTS[] = {
    {1.00, 1.00, 1.00}, {1.00, 1.00, 1.00}, {0.82, 0.90, 1.00},
    {1.00, 0.96, 0.84}, {0.90, 0.94, 1.00},
};
// Picked with below(4), so that number must follow the count of entries here.
constexpr Tint BRIGHT_TINTS[] = {
    {0.70, 0.82, 1.00},  // blue giant
    {1.00, 0.90, 0.66},  // yellow
    {1.00, 0.72, 0.60},  // red-orange
    {0.75, 1.00, 0.98},  // cyan
};

class Canvas {
public:
    Canvas() : light_(static_cast<std::size_t>(W) * H * 3, 0.0) {}

    void add(int x, int y, const Tint& tint, double amount) {
        // Halos of medium stars can reach past the border, as at x = 0, so outside pixels are
        // dropped before the index is formed.
        if (x < 0 || y < 0 || x >= W || y >= H) {
            return;
        }
        double* px = &light_[(static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 3];
        px[0] += tint.r * amount;
        px[1] += tint.g * amount;
        px[2] += tint.b * amount;
    }

    std::vector<std::uint8_t> to_bytes() const {
        std::vector<std::uint8_t> out(light_.size());
        for (std::size_t i = 0; i < light_.size(); ++i) {
            // Rounds to nearest and clamps before the cast, because converting an out-of-range
            // double to a byte is undefined: 84.5 gives 85 and 310 gives 255.
            const double v = std::clamp(std::floor(light_[i] + 0.5), 0.0, 255.0);
            out[i] = static_cast<std::uint8_t>(v);
        }
        return out;
    }

private:
    std::vector<double> light_;  // linear 0..255 per channel, may overshoot
};

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring noise cells join without a
// crease; 0.25 gives 0.15625.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Smooth value noise in [0, 1): random values on a grid of `cell` pixels,
// blended between grid points.
class ValueNoise {
public:
    // The two extra columns and rows cover a partial last cell and its far edge: with cell 56, x =
    // 799 lies in column 14 and reads column 15, the last of 16. The seed must not be zero, since
    // xorshift would then stay at zero.
    ValueNoise(int cell, std::uint32_t seed) : cell_(cell), cols_(W / cell + 2), rows_(H / cell + 2) {
        SkyRandom random(seed);
        grid_.resize(static_cast<std::size_t>(cols_) * rows_);
        for (double& v : grid_) {
            v = random.unit();
        }
    }

    double at(int x, int y) const {
        const int gx = x / cell_;
        const int gy = y / cell_;
        const double fx = smooth(static_cast<double>(x % cell_) / cell_);
        const double fy = smooth(static_cast<double>(y % cell_) / cell_);
        const double top = lerp(value(gx, gy), value(gx + 1, gy), fx);
        const double bottom = lerp(value(gx, gy + 1), value(gx + 1, gy + 1), fx);
        return lerp(top, bottom, fy);
    }

private:
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    double value(int gx, int gy) const {
        return grid_[static_cast<std::size_t>(gy) * static_cast<std::size_t>(cols_) +
                     static_cast<std::size_t>(gx)];
    }

    int cell_;
    int cols_;
    int rows_;
    std::vector<double> grid_;
};

// Near-black at the top to a deep navy at the bottom, with a faint violet
// haze here and there.
void paint_sky(Canvas& canvas) {
    const ValueNoise broad(160, 0x5A7E0001u);
    const ValueNoise fine(56, 0x5A7E0002u);
    const Tint haze{0.55, 0.35, 1.0};
    for (int y = 0; y < H; ++y) {
        const double v = static_cast<double>(y) / (H - 1);
        const Tint sky{2.0 + 4.0 * v, 3.0 + 5.0 * v, 10.0 + 14.0 * v};
        for (int x = 0; x < W; ++x) {
            canvas.add(x, y, sky, 1.0);
            const double n = 0.8 * broad.at(x, y) + 0.2 * fine.at(x, y);
            // The weights above sum to 1, so n stays below 1 and cloud runs from 0 to 1. Squaring
            // softens the haze's edge: n = 0.775 gives cloud 0.5 and an amount of 5.5.
            const double cloud = n > 0.55 ? (n - 0.55) / 0.45 : 0.0;
            canvas.add(x, y, haze, 22.0 * cloud * cloud);
        }
    }
}

void paint_small_stars(Canvas& canvas, SkyRandom& random) {
    for (int i = 0; i < 420; ++i) {
        const int x = random.below(W);
        const int y = random.below(H);
        const double u = random.unit();
        // Squaring u favours low values: u = 0.5 gives 85, well under the midpoint of the 45 to
        // 205 range.
        const double brightness = 45.0 + 160.0 * u * u;  // mostly dim
        canvas.add(x, y, STAR_TINTS[random.below(5)], brightness);
    }
}

void paint_medium_stars(Canvas& canvas, SkyRandom& random) {
    for (int i = 0; i < 70; ++i) {
        const int x = random.below(W);
        const int y = random.below(H);
        const double brightness = 170.0 + 85.0 * random.unit();
        const Tint& tint = STAR_TINTS[random.below(5)];
        canvas.add(x, y, tint, brightness);
        const double side = brightness * (0.28 + 0.14 * random.unit());
        canvas.add(x - 1, y, tint, side);
        canvas.add(x + 1, y, tint, side);
        canvas.add(x, y - 1, tint, side);
        canvas.add(x, y + 1, tint, side);
        canvas.add(x - 1, y - 1, tint, side * 0.3);
        canvas.add(x + 1, y - 1, tint, side * 0.3);
        canvas.add(x - 1, y + 1, tint, side * 0.3);
        canvas.add(x + 1, y + 1, tint, side * 0.3);
    }
}

// A handful of big tinted stars: a soft round glow with short cross spikes.
void paint_bright_stars(Canvas& canvas, SkyRandom& random) {
    for (int i = 0; i < 9; ++i) {
        // The margin of 20 exceeds the longest spike, 8 + 4 = 12 pixels, so bright stars are never
        // cut by the border.
        const int cx = 20 + random.below(W - 40);
        const int cy = 20 + random.below(H - 40);
        const Tint& tint = BRIGHT_TINTS[random.below(4)];
        const double peak = 230.0 + 25.0 * random.unit();
        const double radius = 2.2 + 1.4 * random.unit();
        const int reach = 4;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const double d2 = static_cast<double>(dx * dx + dy * dy) / (radius * radius);
                const double glow = peak / (1.0 + 6.0 * d2 * d2);
                // Skips faint remains, which can trim the corners of the square for small radii.
                if (glow > 2.0) {
                    canvas.add(cx + dx, cy + dy, tint, glow);
                }
            }
        }
        const int spike = 5 + random.below(4);
        // Spikes start just outside the glow square and fade outward: with spike 5, the amount
        // falls from about 48.6 at k = 5 to 1.9 at k = 9.
        for (int k = reach + 1; k <= spike + reach; ++k) {
            const double fade = 1.0 - static_cast<double>(k - reach) / (spike + 1);
            const double amount = 70.0 * fade * fade;
            canvas.add(cx + k, cy, tint, amount);
            canvas.add(cx - k, cy, tint, amount);
            canvas.add(cx, cy + k, tint, amount);
            canvas.add(cx, cy - k, tint, amount);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> render_starfield() {
    Canvas canvas;
    paint_sky(canvas);
    // Adding or removing a draw in one pass moves every star painted after it. The sky is
    // unaffected, as its noise has its own seeds.
    SkyRandom random(0x57A2F1E1u);
    paint_small_stars(canvas, random);
    paint_medium_stars(canvas, random);
    paint_bright_stars(canvas, random);
    return canvas.to_bytes();
}

bool write_starfield(const std::string& asset_dir, std::string& error) {
    std::vector<std::uint8_t> pixels = render_starfield();
    return write_png(std::filesystem::path(asset_dir) / STARFIELD_RELATIVE_PATH, pixels, W, H,
                     SDL_PIXELFORMAT_RGB24, error);
}

}  // namespace asset_tools
