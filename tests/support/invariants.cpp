/*
 * Reads a Game's state and reports the earliest rule that it breaks. broken_invariant builds a new
 * Checker on each call, so nothing carries over from one frame to the next. Its checks run from
 * single values through settings and list sizes to the bullets, and that order decides which of
 * several broken rules is named.
 */
#include "invariants.h"

#include <sstream>

namespace test_support {

namespace {
// Collects the first failed check with the value that failed it.
class Checker {
public:
    // Keeps the first failure only: once failure_ has text, later ones are dropped. The value must
    // be streamable, and is formatted only for the failure that is kept.
    template <typename Value>
    void require(bool holds, const char* rule, const Value& value) {
        if (!holds && failure_.empty()) {
            std::ostringstream out;
            out << rule << " (is " << value << ")";
            failure_ = out.str();
        }
    }
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
};

// The range rule takes its text from `name`, while the volume rule has one text for both sliders.
// The division drops the fraction: 50 percent needs 64, and 33 percent needs 42 (4224 / 100).
void check_slider(Checker& check, const char* name, int percent, int volume) {
    check.require(percent >= 0 && percent <= 100, name, percent);
    check.require(volume == percent * 128 / 100, "a slider's volume follows its percent", volume);
}
}  // namespace

std::string broken_invariant(const Game& game) {
    Checker check;
    check.require(game.lives >= 0 && game.lives <= 3, "lives within 0..3", game.lives);
    // The bound is the game's kills_per_life but the text is fixed, so a change to that number
    // needs a new text here.
    check.require(game.kill_count >= 0 && game.kill_count < game.kills_per_life, "kill_count within 0..49",
                  game.kill_count);
    check.require(game.enemy_direction == 1 || game.enemy_direction == -1, "enemy_direction is +1 or -1",
                  game.enemy_direction);
    check.require(game.score >= 0 && game.score % 10 == 0, "score a non-negative multiple of 10", game.score);
    check.require(game.intro_timer >= 0 && game.intro_timer <= game.intro_duration, "intro_timer within the intro",
                  game.intro_timer);
    check.require(game.shoot_cooldown >= 0 && game.shoot_cooldown <= 3, "shoot_cooldown within 0..3",
                  game.shoot_cooldown);

    const Settings& s = game.settings;
    check_slider(check, "sfx_percent within 0..100", s.sfx_percent, s.sfx_volume);
    check_slider(check, "music_percent within 0..100", s.music_percent, s.music_volume);
    check.require(s.selected_option >= FOCUS_SFX_SLIDER && s.selected_option <= FOCUS_FULLSCREEN,
                  "selected_option within 0..4", s.selected_option);
    check.require(s.game_over_selection >= GAME_OVER_RESTART && s.game_over_selection <= GAME_OVER_SETTINGS,
                  "game_over_selection within 0..2", s.game_over_selection);
    check.require(s.dragging_slider >= NO_SLIDER && s.dragging_slider <= MUSIC_SLIDER,
                  "dragging_slider within 0..2", s.dragging_slider);

    // Both lists count against one bound: 300 in formation and 250 incoming make 550, which fails.
    const size_t enemies = game.enemies.size() + game.incoming_enemies.size();
    check.require(enemies <= MAX_ENEMIES, "enemies bounded", enemies);
    check.require(game.player_bullets.size() <= MAX_BULLETS, "player bullets bounded", game.player_bullets.size());
    check.require(game.enemy_bullets.size() <= MAX_BULLETS, "enemy bullets bounded", game.enemy_bullets.size());
    check.require(game.explosions.size() <= MAX_EXPLOSIONS, "explosions bounded", game.explosions.size());
    const size_t controllers = game.gamepads.count();
    // Compared as int, since a negative count from SDL would turn into a huge unsigned bound and
    // pass.
    check.require(static_cast<int>(controllers) <= SDL_NumJoysticks(), "no more controllers open than plugged in",
                  controllers);
    // The broken flag would say nothing new, so the failure gives the bullet's y instead.
    for (const Bullet& bullet : game.player_bullets) {
        check.require(!bullet.is_enemy, "the player's bullets fly up", bullet.y);
    }
    for (const Bullet& bullet : game.enemy_bullets) {
        check.require(bullet.is_enemy, "the enemies' bullets fly down", bullet.y);
    }
    return check.failure();
}

}  // namespace test_support
