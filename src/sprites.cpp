// The procedural sprites: the ship and the enemies are painted pixel by pixel
// into a fresh surface on every draw; bullets are plain fills.
#include <cmath>

#include "game.h"

namespace {
// A fresh, fully transparent 32-bit sprite surface, one word per pixel with
// alpha in the top byte. Null when it cannot be made: the sprite is then left
// out of this frame.
SDL_Surface* new_sprite_surface(int width, int height) {
    return SDL_CreateRGBSurface(0, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

Uint32* pixel_words(SDL_Surface* surface) { return static_cast<Uint32*>(surface->pixels); }

// The sprite surfaces have no row padding, but a foreign surface may.
int words_per_row(const SDL_Surface* surface) { return surface->pitch / 4; }

void set_pixel(SDL_Surface* surface, int px, int py, Uint32 value) {
    pixel_words(surface)[py * words_per_row(surface) + px] = value;
}

SDL_Rect placed_at(float x, float y, int width, int height) {
    return {static_cast<int>(x), static_cast<int>(y), width, height};
}

// Two round black eyes of radius 5 on row 15, at fixed pixels.
void paint_eyes(SDL_Surface* surface, int left_eye, int right_eye) {
    const Uint32 black = SDL_MapRGB(surface->format, BLACK.r, BLACK.g, BLACK.b);
    for (const int eye : {left_eye, right_eye}) {
        for (int py = 10; py <= 20; ++py) {
            for (int px = eye - 5; px <= eye + 5; ++px) {
                const int dx = px - eye;
                const int dy = py - 15;
                if (dx * dx + dy * dy <= 25 && px < surface->w && py < surface->h) {
                    set_pixel(surface, px, py, black);
                }
            }
        }
    }
}

void copy_sprite(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_Rect& destination, float rotation) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture != nullptr) {
        if (rotation == 0.0f) {
            SDL_RenderCopy(renderer, texture, nullptr, &destination);
        } else if (std::isfinite(rotation)) {
            // Any other angle takes the rotated copy.
            const SDL_Rect source = {0, 0, destination.w, destination.h};
            SDL_RenderCopyEx(renderer, texture, &source, &destination, static_cast<double>(rotation), nullptr,
                             SDL_FLIP_NONE);
        }
        // NaN and the infinities are not zero either, so they never take the
        // plain copy; but a turn by them has no picture, and SDL's software
        // renderer crashes on one, so such a sprite is left out of the frame.
    }
    SDL_FreeSurface(surface);
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
}
}  // namespace

// An isosceles triangle pointing up, apex at the top centre, base on the
// bottom row. A pixel is painted when its barycentric weights are all
// non-negative. The weights are compared by their numerators over the common
// denominator: those are exact for these coordinates, so points exactly on a
// slanted edge count as inside instead of falling to rounding.
void Player::draw(SDL_Renderer* renderer) const {
    SDL_Surface* surface = new_sprite_surface(width, height);
    if (surface == nullptr) {
        return;
    }
    const Uint32 value = SDL_MapRGB(surface->format, color.r, color.g, color.b);
    const double ax = 0.5 * width, ay = 0.0;
    const double bx = 0.0, by = height;
    const double cx = width, cy = height;
    const double denominator = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const double a_num = (by - cy) * (j - cx) + (cx - bx) * (i - cy);
            const double b_num = (cy - ay) * (j - cx) + (ax - cx) * (i - cy);
            const double c_num = denominator - a_num - b_num;
            // a, b, c >= 0 <=> each numerator has the denominator's sign or is 0.
            const bool inside = denominator < 0 ? (a_num <= 0 && b_num <= 0 && c_num <= 0)
                                                : (a_num >= 0 && b_num >= 0 && c_num >= 0);
            if (inside) {
                set_pixel(surface, j, i, value);
            }
        }
    }
    copy_sprite(renderer, surface, placed_at(x, y, width, height), 0.0f);
}

// A square or round body with two eyes. The wobble shifts only the drawing.
void Enemy::draw(SDL_Renderer* renderer) const {
    const float draw_x = x + wobble_offset;
    SDL_Surface* surface = new_sprite_surface(width, height);
    if (surface == nullptr) {
        return;
    }
    const Uint32 body = SDL_MapRGB(surface->format, color.r, color.g, color.b);
    if (shape == 0) {
        const SDL_Rect whole = {0, 0, width, height};
        SDL_FillRect(surface, &whole, body);
        paint_eyes(surface, 10, 30);
    } else {
        draw_circle_on_surface(surface, width / 2, height / 2, width / 2, body);
        paint_eyes(surface, 15, 25);
    }
    copy_sprite(renderer, surface, placed_at(draw_x, y, width, height), rotation);
}

void Enemy::draw_circle_on_surface(SDL_Surface* surface, int cx, int cy, int radius, Uint32 pixel) {
    if (radius < 0) {
        return;
    }
    const long long r2 = static_cast<long long>(radius) * radius;
    for (int py = cy - radius; py <= cy + radius; ++py) {
        for (int px = cx - radius; px <= cx + radius; ++px) {
            const long long dx = px - cx;
            const long long dy = py - cy;
            if (dx * dx + dy * dy <= r2 && px >= 0 && px < surface->w && py >= 0 && py < surface->h) {
                set_pixel(surface, px, py, pixel);
            }
        }
    }
}

void Bullet::draw(SDL_Renderer* renderer) const {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_Rect rect = placed_at(x, y, width, height);
    SDL_RenderFillRect(renderer, &rect);
}
