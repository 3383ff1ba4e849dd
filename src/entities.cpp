// The entity records: construction, motion and collision rectangles.
#include <cmath>
#include <iterator>

#include "game.h"
#include "random.h"

namespace {
// Every enemy carries its own copy of the palette it was coloured from.
constexpr SDL_Color ENEMY_PALETTE[] = {
    {255, 0, 0, 255},    // red
    {255, 165, 0, 255},  // orange
    {255, 255, 0, 255},  // yellow
    {0, 255, 255, 255},  // cyan
    {255, 0, 255, 255},  // magenta
};

// Positions become pixels by truncation toward zero: -4.9 gives -4.
SDL_Rect rect_at(float x, float y, int width, int height) {
    return {static_cast<int>(x), static_cast<int>(y), width, height};
}
}  // namespace

Player::Player()
    : x(static_cast<float>(SCREEN_WIDTH / 2 - 25)), y(static_cast<float>(SCREEN_HEIGHT - 50)) {}

// A step that starts inside the limits is taken whole, so the ship may stop
// a few pixels beyond an edge; from there it cannot move further out.
void Player::move(const std::string& direction) {
    if (direction == "left" && x > 0) {
        x -= speed;
    }
    if (direction == "right" && x < static_cast<float>(SCREEN_WIDTH - width)) {
        x += speed;
    }
}

SDL_Rect Player::get_rect() const { return rect_at(x, y, width, height); }

// The ship darkens as lives are lost.
void Player::update_color(int lives) {
    if (lives >= 3) {
        color = base_color;
    } else if (lives <= 0) {
        color = {0, 0, 0, base_color.a};
    } else {
        const int shift = lives == 2 ? 2 : 4;
        color = {static_cast<Uint8>(base_color.r >> shift), static_cast<Uint8>(base_color.g >> shift),
                 static_cast<Uint8>(base_color.b >> shift), base_color.a};
    }
}

Enemy::Enemy(float x_, float y_) : x(x_), y(y_), colors(std::begin(ENEMY_PALETTE), std::end(ENEMY_PALETTE)) {
    const int r1 = random_draw();
    const int r2 = random_draw();
    const int r3 = random_draw();
    const int r4 = random_draw();
    rotation_speed = static_cast<float>(r1) / static_cast<float>(RANDOM_MAX) * 10.0f - 5.0f;
    color = colors[static_cast<size_t>(r2 % 5)];
    shape = r3 % 2;
    wobble_direction = r4 % 2 == 1 ? 1 : 0;
}

void Enemy::update() {
    wobble_offset += static_cast<float>(wobble_direction) * wobble_speed;
    if (std::fabs(wobble_offset) > static_cast<float>(wobble_amount)) {
        wobble_direction = -wobble_direction;
    }
    if (exploding) {
        rotation += rotation_speed;
        x += speed_x;
        y += speed_y;
    }
}

// The wobble moves only the drawn sprite, never what can be hit.
SDL_Rect Enemy::get_rect() const { return rect_at(x, y, width, height); }

Bullet::Bullet(float x_, float y_, bool is_enemy_)
    : x(x_), y(y_), is_enemy(is_enemy_), color(is_enemy_ ? RED : WHITE) {}

void Bullet::move() {
    if (is_enemy) {
        y += speed;
    } else {
        y -= speed;
    }
}

SDL_Rect Bullet::get_rect() const { return rect_at(x, y, width, height); }

ExplosionEffect::ExplosionEffect(float x_, float y_, bool is_player_) : x(x_), y(y_), is_player(is_player_) {}
