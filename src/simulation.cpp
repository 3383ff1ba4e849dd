// One simulation step: the intro, the player's movement and fire, bullets,
// waves flying in, the formation's sweep and step down, the scatter after a
// lost game, then collisions, score, lives and the enemies' fire.
#include <algorithm>

#include "game.h"
#include "input/held.h"
#include "random.h"

namespace {
constexpr size_t FORMATION_SIZE = 50;
constexpr int INTRO_FRAMES_BEFORE_WAVE = 30;
constexpr int STEP_DOWN_PIXELS = 20;

// Strict on every side: rectangles that only share an edge do not touch.
bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y;
}

// A draw scaled onto [-half_range, +half_range].
float random_spread(float half_range) {
    return static_cast<float>(random_draw()) / static_cast<float>(RANDOM_MAX) * (2.0f * half_range) - half_range;
}

// A scattered enemy out of sight: beyond every edge by more than the drawn
// sprite can reach. The margin covers the wobble, which shifts the sprite
// sideways, and the spin, which swings its corners out by up to half a
// diagonal.
bool has_departed(const Enemy& enemy) {
    if (!enemy.exploding) {
        return false;
    }
    const float margin = static_cast<float>(enemy.wobble_amount) + enemy.wobble_speed +
                         static_cast<float>(std::max(enemy.width, enemy.height));
    const float left = enemy.x - margin;
    const float right = enemy.x + static_cast<float>(enemy.width) + margin;
    const float top = enemy.y - margin;
    const float bottom = enemy.y + static_cast<float>(enemy.height) + margin;
    return right < 0.0f || left > static_cast<float>(SCREEN_WIDTH) || bottom < 0.0f ||
           top > static_cast<float>(SCREEN_HEIGHT);
}

// On any free channel; a sound that did not load is left out.
void play_sound(Mix_Chunk* sound) {
    if (sound != nullptr) {
        Mix_PlayChannel(-1, sound, 0);
    }
}
}  // namespace

void Game::update() {
    if (intro_timer < intro_duration) {
        // The intro: the ship can move, but nothing fires and the first wave
        // waits above the screen.
        ++intro_timer;
        move_player();
        advance_bullets();
        check_collisions();
        if (incoming_enemies.empty() && intro_timer > INTRO_FRAMES_BEFORE_WAVE) {
            spawn_wave();
        }
        return;
    }

    if (lives > 0) {
        move_player();
        if (shooting && ++shoot_cooldown > 3) {
            fire_player_bullet();
            shoot_cooldown = 0;
        }
    }
    advance_bullets();
    advance_incoming_enemies();
    for (Enemy& enemy : enemies) {
        enemy.update();
    }
    move_formation();
    if (lives > 0) {
        drop_departed_enemies();
    }
    run_wave_timer();
    check_collisions();
    if (lives > 0) {
        enemy_shoot();
    }
}

// A direction held on the keyboard or on any gamepad (D-pad or left stick)
// moves the ship once per step, whichever holds it.
void Game::move_player() {
    if (is_held(HeldControl::left, HeldOn::keyboard_or_pads, gamepads)) {
        player.move("left");
    }
    if (is_held(HeldControl::right, HeldOn::keyboard_or_pads, gamepads)) {
        player.move("right");
    }
}

void Game::fire_player_bullet() {
    player_bullets.emplace_back(player.x + static_cast<float>(player.width / 2 - 2), player.y, false);
    play_sound(shoot_sound);
}

// A bullet fired this frame is already in its list and moves at once.
void Game::advance_bullets() {
    for (size_t i = player_bullets.size(); i-- > 0;) {
        player_bullets[i].move();
        if (player_bullets[i].y < 0.0f) {
            player_bullets.erase(player_bullets.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = enemy_bullets.size(); i-- > 0;) {
        enemy_bullets[i].move();
        if (enemy_bullets[i].y > static_cast<float>(SCREEN_HEIGHT)) {
            enemy_bullets.erase(enemy_bullets.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Walked from the back, so a row created left to right joins the formation
// right to left. An arriving enemy lands exactly on its slot's height.
void Game::advance_incoming_enemies() {
    for (size_t i = incoming_enemies.size(); i-- > 0;) {
        Enemy& enemy = incoming_enemies[i];
        if (enemy.exploding) {
            enemy.update();
            continue;
        }
        enemy.y += enemy.entry_speed;
        if (enemy.y >= enemy.target_y) {
            enemy.y = enemy.target_y;
            enemies.push_back(enemy);
            incoming_enemies.erase(incoming_enemies.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Exactly one of: the scatter after a lost game, the flip of an empty
// formation, the step down after a side was touched, or the sweep.
void Game::move_formation() {
    if (lives <= 0) {
        scatter_enemies();
    } else if (enemies.empty()) {
        if (move_down) {
            enemy_direction = -enemy_direction;
            move_down = false;
        }
    } else if (move_down) {
        for (Enemy& enemy : enemies) {
            enemy.y += STEP_DOWN_PIXELS;
        }
        enemy_direction = -enemy_direction;
        move_down = false;
    } else {
        const float step = static_cast<float>(enemy_direction);
        bool touched_side = false;
        for (Enemy& enemy : enemies) {
            enemy.x += step;
            if (enemy.x <= 0.0f || enemy.x >= static_cast<float>(SCREEN_WIDTH - enemy.width)) {
                touched_side = true;
            }
        }
        if (touched_side) {
            move_down = true;
        }
    }
}

// Every enemy bursts away once, along its own random straight path.
void Game::scatter_enemies() {
    for (std::vector<Enemy>* list : {&enemies, &incoming_enemies}) {
        for (Enemy& enemy : *list) {
            if (enemy.exploding) {
                continue;
            }
            enemy.exploding = true;
            enemy.speed_x = random_spread(5.0f);
            enemy.speed_y = random_spread(5.0f);
            enemy.rotation_speed = random_spread(10.0f);
        }
    }
}

// A game won back by a last shot plays on among the enemies its loss
// scattered. Those out of sight are gone for good, whichever way they fly:
// a slow one drifting back would take minutes to show again, while the
// formation it still belongs to steps it further down at every edge. They
// leave their list, so the formation can empty and bring the next wave.
// While the game is lost they stay, so the game-over screen looks as it did.
void Game::drop_departed_enemies() {
    for (std::vector<Enemy>* list : {&enemies, &incoming_enemies}) {
        list->erase(std::remove_if(list->begin(), list->end(), has_departed), list->end());
    }
}

// While the formation is full the timer keeps counting, so the check comes in
// the first frame the formation has a gap. After a lost game, scattered
// enemies of a wave never arrive and never leave, so a new wave is only
// brought while none is still on its way: otherwise the lists would grow by
// fifty every check for as long as the game-over screen stays up.
void Game::run_wave_timer() {
    ++spawn_timer;
    if (spawn_timer < spawn_delay || enemies.size() >= FORMATION_SIZE) {
        return;
    }
    if (enemies.empty() && (lives > 0 || incoming_enemies.empty())) {
        spawn_wave();
    }
    spawn_timer = 0;
}

// Five rows of ten, each row starting as far above the screen as its slot
// lies below the top, so the rows land one after another.
void Game::spawn_wave() {
    for (int row = 1; row <= 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            Enemy enemy(static_cast<float>(50 + 60 * column), static_cast<float>(-50 * row));
            enemy.entry_speed = 2.0f;
            enemy.target_y = static_cast<float>(50 * row);
            incoming_enemies.push_back(enemy);
        }
    }
}

// About one call in twenty, a random member of the formation fires.
void Game::enemy_shoot() {
    if (random_draw() % 100 > 4 || enemies.empty()) {
        return;
    }
    const Enemy& shooter = enemies[static_cast<size_t>(random_draw()) % enemies.size()];
    enemy_bullets.emplace_back(shooter.x + static_cast<float>(shooter.width / 2 - 2),
                               shooter.y + static_cast<float>(shooter.height), true);
}

void Game::check_collisions() {
    // Player bullets against the formation, also after the game is lost: a
    // kill that completes the count can bring play back.
    for (size_t b = player_bullets.size(); b-- > 0;) {
        const SDL_Rect bullet_rect = player_bullets[b].get_rect();
        for (size_t e = enemies.size(); e-- > 0;) {
            if (!overlaps(bullet_rect, enemies[e].get_rect())) {
                continue;
            }
            const float hit_x = enemies[e].x;
            const float hit_y = enemies[e].y;
            player_bullets.erase(player_bullets.begin() + static_cast<std::ptrdiff_t>(b));
            enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(e));
            score += 10;
            if (++kill_count >= kills_per_life) {
                if (lives <= 2) {
                    ++lives;
                }
                kill_count = 0;
            }
            explosions.emplace_back(hit_x, hit_y, false);
            play_sound(enemy_explosion_sound);
            break;
        }
    }
    if (lives <= 0) {
        return;
    }

    // At most one enemy bullet hits the ship per frame.
    const SDL_Rect player_rect = player.get_rect();
    for (size_t b = enemy_bullets.size(); b-- > 0;) {
        if (!overlaps(enemy_bullets[b].get_rect(), player_rect)) {
            continue;
        }
        enemy_bullets.erase(enemy_bullets.begin() + static_cast<std::ptrdiff_t>(b));
        explosions.emplace_back(player.x, player.y, true);
        play_sound(player_explosion_sound);
        if (--lives <= 0) {
            return;
        }
        break;
    }

    // Every frame of contact with the formation costs a life.
    for (size_t e = enemies.size(); e-- > 0;) {
        if (overlaps(enemies[e].get_rect(), player_rect)) {
            --lives;
            return;
        }
    }
}
