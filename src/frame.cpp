// One complete frame: background, explosions, ship, enemies, bullets, the
// overlays, then present. Drawing is also the explosions' only clock, so they
// run their course while the settings panel pauses the game. What it advances
// is kept apart from what it paints, so that a pass whose frame is never shown
// advances the same without painting.
#include <cmath>
#include <string>

#include "game.h"
#include "window_fit.h"

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double DEGREE = PI / 180.0;

// Chords of `span_degrees` every `step_degrees` around (cx, cy). The start
// angle is held in single precision; the chord's end adds the span to it.
void draw_ring(SDL_Renderer* renderer, float cx, float cy, int radius, int step_degrees, int span_degrees) {
    for (int angle = 0; angle < 360; angle += step_degrees) {
        const float theta1 = static_cast<float>(angle * DEGREE);
        const double theta2 = static_cast<double>(theta1) + span_degrees * DEGREE;
        const int x1 = static_cast<int>(cx + radius * std::cos(static_cast<double>(theta1)));
        const int y1 = static_cast<int>(cy + radius * std::sin(static_cast<double>(theta1)));
        const int x2 = static_cast<int>(cx + radius * std::cos(theta2));
        const int y2 = static_cast<int>(cy + radius * std::sin(theta2));
        SDL_RenderDrawLine(renderer, x1, y1, x2, y2);
    }
}
}  // namespace

void Game::draw() {
    advance_animations();
    paint();
}

// Walked from the back, as they are painted. Each explosion lasts its ten
// frames and is gone on the eleventh; the ship's follows the ship.
void Game::advance_animations() {
    player.update_color(lives);
    for (size_t k = explosions.size(); k-- > 0;) {
        ExplosionEffect& explosion = explosions[k];
        ++explosion.frame;
        if (explosion.frame > explosion.duration) {
            explosions.erase(explosions.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (explosion.is_player) {
            explosion.x = player.x;
            explosion.y = player.y;
        }
    }
}

void Game::paint() {
    clear_bars(renderer);
    if (background_texture != nullptr) {
        SDL_RenderCopy(renderer, background_texture, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(renderer, clear_color->r, clear_color->g, clear_color->b, clear_color->a);
        SDL_RenderClear(renderer);
    }
    draw_explosions();
    if (lives > 0) {
        player.draw(renderer);
    }
    for (const Enemy& enemy : incoming_enemies) {
        enemy.draw(renderer);
    }
    for (const Enemy& enemy : enemies) {
        enemy.draw(renderer);
    }
    for (const Bullet& bullet : player_bullets) {
        bullet.draw(renderer);
    }
    for (const Bullet& bullet : enemy_bullets) {
        bullet.draw(renderer);
    }
    if (lives <= 0) {
        draw_game_over_screen();
    }
    if (intro_timer < intro_duration) {
        draw_text_centered("GET READY!", SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, WHITE);
    } else if (lives > 0) {
        draw_text("Score: " + std::to_string(score), 10, 10, WHITE);
        draw_text("Lives: " + std::to_string(lives), SCREEN_WIDTH - 150, 10, WHITE);
    }
    if (settings.show_settings) {
        draw_settings_panel();
    }
    SDL_RenderPresent(renderer);
}

// Walked from the back, so an older explosion is drawn over a newer one. Each
// grows from radius 7 to 30 over its ten frames while it fades.
void Game::draw_explosions() {
    for (size_t k = explosions.size(); k-- > 0;) {
        const ExplosionEffect& explosion = explosions[k];
        const Uint8 alpha = static_cast<Uint8>(255 - (explosion.frame * 255) / explosion.duration);
        const int radius = EXPLOSION_RADIUS_START +
                           (explosion.frame * (EXPLOSION_RADIUS_END - EXPLOSION_RADIUS_START)) / explosion.duration;
        const float cx = explosion.x + 20.0f;
        const float cy = explosion.y + 20.0f;
        SDL_SetRenderDrawColor(renderer, EXPLOSION_COLOR.r, EXPLOSION_COLOR.g, EXPLOSION_COLOR.b, alpha);
        draw_ring(renderer, cx, cy, radius, 5, 5);
        SDL_SetRenderDrawColor(renderer, EXPLOSION_CENTER_COLOR.r, EXPLOSION_CENTER_COLOR.g,
                               EXPLOSION_CENTER_COLOR.b, alpha);
        draw_ring(renderer, cx, cy, 3, 10, 5);
    }
}
