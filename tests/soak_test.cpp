// A long session of scripted play on one headless Game: a player who chases
// the enemies and fires in bursts, loses, is sometimes won back by a last
// shot, restarts in every way the game offers and now and then spends a while
// in the settings panel. Every frame the game's rules must hold; over the
// session no list and no memory may keep growing.
//
// Every frame takes the player's events and advances the game as the main
// loop does; every DRAW_EVERY-th frame is also drawn, since drawing is what a
// frame costs. The test command plays 200,000 frames, drawing every 20th;
// `./build.sh soak [frames] [draw every]` plays a million, drawing them all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "game.h"
#include "harness.h"
#include "invariants.h"
#include "layout.h"

using namespace test_support;

// Under AddressSanitizer freed memory waits in a 256 MB quarantine before
// it is reused, which would read as growth; a small one keeps the resident
// size a true measure of what the game holds.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }

namespace {

long environment_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

long resident_kilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

SDL_Point centre(const SDL_Rect& rect) { return {rect.x + rect.w / 2, rect.y + rect.h / 2}; }

const SDL_Keycode fire_keys[] = {SDLK_SPACE, SDLK_RETURN, SDLK_LCTRL, SDLK_RCTRL};

struct Tally {
    long games_lost = 0;
    long revivals = 0;
    long restarts = 0;
    long panel_sessions = 0;
    long kills = 0;
    size_t most_enemies = 0;
    size_t most_bullets = 0;
    size_t most_explosions = 0;
};

// The scripted player. It acts only through events and held keys, as a
// player at the keyboard and mouse would.
class Player {
public:
    explicit Player(Game& game) : game_(game), random_(20261214) {}

    void act() {
        if (game_.settings.show_settings) {
            use_panel();
        } else if (game_.lives <= 0) {
            on_game_over();
        } else {
            play();
        }
    }

    long panel_sessions() const { return panel_sessions_; }

private:
    int roll(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    void play() {
        hold_key(SDL_SCANCODE_R, false);
        steer();
        if (--fire_timer_ <= 0) {
            // Bursts of fire, each with another of the fire keys.
            if (firing_) {
                push_key(fire_key_, false);
            } else {
                fire_key_ = fire_keys[roll(0, 3)];
                push_key(fire_key_, true);
            }
            firing_ = !firing_;
            fire_timer_ = firing_ ? roll(30, 240) : roll(5, 60);
        }
        if (chance(1.0 / 4000)) {
            push_key(SDLK_ESCAPE);
            begin_panel_session();
        }
    }

    // Mostly towards an enemy of the formation, sometimes anywhere.
    void steer() {
        if (--steer_timer_ <= 0) {
            steer_timer_ = roll(20, 120);
            if (!game_.enemies.empty() && chance(0.8)) {
                const Enemy& enemy = game_.enemies[static_cast<size_t>(roll(0, static_cast<int>(game_.enemies.size()) - 1))];
                target_x_ = static_cast<int>(enemy.x) - 5;
            } else {
                target_x_ = roll(0, SCREEN_WIDTH - game_.player.width);
            }
        }
        const int x = static_cast<int>(game_.player.x);
        const bool both = chance(0.01);
        hold_key(SDL_SCANCODE_LEFT, both || x > target_x_ + 4);
        hold_key(SDL_SCANCODE_RIGHT, both || x < target_x_ - 4);
    }

    void on_game_over() {
        hold_key(SDL_SCANCODE_LEFT, false);
        hold_key(SDL_SCANCODE_RIGHT, false);
        if (game_over_wait_ < 0) {
            // A while on the game-over screen, while the last shots fly.
            game_over_wait_ = roll(20, 200);
            restart_way_ = roll(0, 4);
        }
        if (game_over_wait_-- > 0) {
            return;
        }
        const GameOverLayout layout = game_over_layout();
        switch (restart_way_) {
            case 0:  // the R key, held until the game takes it
                hold_key(SDL_SCANCODE_R, true);
                return;
            case 1: {  // a click on Restart
                const SDL_Point point = centre(layout.entries[GAME_OVER_RESTART]);
                push_click(point.x, point.y);
                break;
            }
            case 2:  // up to Restart with the keys, then Return
                push_key_press(SDLK_UP);
                push_key_press(SDLK_UP);
                push_key_press(SDLK_RETURN);
                break;
            case 3: {  // round with Tab to Settings, a while in the panel
                const int tabs = (GAME_OVER_SETTINGS - game_.settings.game_over_selection + GAME_OVER_ENTRY_COUNT) %
                                 GAME_OVER_ENTRY_COUNT;
                for (int tab = tabs; tab > 0; --tab) {
                    push_key_press(SDLK_TAB);
                }
                push_key_press(SDLK_RETURN);
                begin_panel_session();
                break;
            }
            default: {  // a click on Settings, a while in the panel
                const SDL_Point point = centre(layout.entries[GAME_OVER_SETTINGS]);
                push_click(point.x, point.y);
                begin_panel_session();
                break;
            }
        }
        game_over_wait_ = -1;
    }

    void begin_panel_session() {
        ++panel_sessions_;
        panel_timer_ = roll(20, 150);
    }

    // Keys, hovers and drags in the panel, then one of the ways out.
    void use_panel() {
        const SettingsPanelLayout layout = settings_panel_layout();
        if (panel_timer_-- > 0) {
            if (!chance(0.3)) {
                return;
            }
            const SDL_Keycode keys[] = {SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
            switch (roll(0, 3)) {
                case 0:
                    push_key_press(keys[roll(0, 4)]);
                    break;
                case 1:
                    push_motion(roll(layout.panel.x, layout.panel.x + layout.panel.w),
                                roll(layout.panel.y, layout.panel.y + layout.panel.h));
                    break;
                case 2: {
                    const SDL_Rect& track = chance(0.5) ? layout.sfx_track : layout.music_track;
                    const SDL_Point start = centre(track);
                    push_mouse_button(start.x, start.y, true);
                    push_motion(start.x + roll(-400, 400), start.y + roll(-100, 100));
                    push_mouse_button(start.x, start.y, false);
                    break;
                }
                default: {
                    const SDL_Point row = centre(layout.fullscreen_row);
                    push_click(row.x, row.y);
                    break;
                }
            }
            return;
        }
        if (panel_timer_ < -5) {
            // Still open: the way out reopened it (Return or a click on
            // Apply or Close lands on the game-over Settings entry too).
            push_key(SDLK_ESCAPE);
            return;
        }
        switch (roll(0, 3)) {
            case 0:
                push_key(SDLK_ESCAPE);
                break;
            case 1: {
                const SDL_Point point = centre(chance(0.5) ? layout.apply_button : layout.close_button);
                push_click(point.x, point.y);
                break;
            }
            case 2:
                push_click(layout.panel.x - 10, layout.panel.y - 10);
                break;
            default:
                // Up to the first slider, down to Apply, Return: a press
                // and release, so it does not go on firing.
                for (const SDL_Keycode step : {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_DOWN, SDLK_DOWN}) {
                    push_key_press(step);
                }
                push_key_press(SDLK_RETURN);
                break;
        }
    }

    Game& game_;
    std::mt19937 random_;
    int target_x_ = 375;
    int steer_timer_ = 0;
    int fire_timer_ = 0;
    bool firing_ = false;
    SDL_Keycode fire_key_ = SDLK_SPACE;
    int game_over_wait_ = -1;
    int restart_way_ = 0;
    int panel_timer_ = 0;
    long panel_sessions_ = 0;
};

class SoakTest : public GameTest {};

TEST_F(SoakTest, ALongSessionOfPlayKeepsTheRulesAndDoesNotGrow) {
    const long frames = environment_number("ZARKOVANE_SOAK_FRAMES", 200000);
    const long draw_every = std::max(1L, environment_number("ZARKOVANE_SOAK_DRAW_EVERY", 20));
    ASSERT_GE(frames, 1000);
    Player player(*game);
    Tally tally;
    long memory_after_warm_up = 0;
    long most_memory = 0;

    for (long frame = 1; frame <= frames; ++frame) {
        const int lives_before = game->lives;
        const int score_before = game->score;
        const int intro_before = game->intro_timer;
        player.act();
        if (frame % draw_every == 0) {
            game->run_frame();
        } else {
            // The main loop without the picture.
            game->handle_events();
            if (!game->settings.show_settings) {
                game->update();
            }
        }
        ASSERT_TRUE(game->running) << "frame " << frame;
        const std::string broken = broken_invariant(*game);
        ASSERT_EQ(broken, "") << "frame " << frame;

        const bool restarted = game->intro_timer < intro_before;
        if (restarted) {
            ++tally.restarts;
        } else {
            ASSERT_GE(game->score, score_before) << "frame " << frame;
            tally.kills += (game->score - score_before) / 10;
            if (lives_before > 0 && game->lives <= 0) {
                ++tally.games_lost;
            }
            if (lives_before <= 0 && game->lives > 0) {
                ++tally.revivals;
            }
        }
        tally.most_enemies = std::max(tally.most_enemies, game->enemies.size() + game->incoming_enemies.size());
        tally.most_bullets =
            std::max({tally.most_bullets, game->player_bullets.size(), game->enemy_bullets.size()});
        tally.most_explosions = std::max(tally.most_explosions, game->explosions.size());

        // Memory is measured once everything the game uses has been used:
        // after a quarter of the session, then it may only wobble.
        if (frame == frames / 4) {
            memory_after_warm_up = resident_kilobytes();
        }
        if (frame > frames / 4 && frame % 1000 == 0) {
            most_memory = std::max(most_memory, resident_kilobytes());
        }
    }
    tally.panel_sessions = player.panel_sessions();

    std::cout << "[ soak     ] " << frames << " frames: " << tally.kills << " kills, " << tally.games_lost
              << " games lost, " << tally.revivals << " won back, " << tally.restarts << " restarts, "
              << tally.panel_sessions << " panel sessions; at most " << tally.most_enemies << " enemies, "
              << tally.most_bullets << " bullets a side, " << tally.most_explosions << " explosions; resident "
              << memory_after_warm_up / 1024 << " MB after a quarter, at most " << most_memory / 1024
              << " MB after\n";

    // The script really played the whole game, many times over.
    const long thousands = frames / 1000;
    EXPECT_GE(tally.games_lost, thousands / 20);
    EXPECT_GE(tally.restarts, thousands / 20);
    EXPECT_GE(tally.panel_sessions, thousands / 20);
    EXPECT_GE(tally.kills, thousands * 5);
    if (frames >= 200000) {
        EXPECT_GE(tally.revivals, 1);
    }
    // Flat memory: a few megabytes of give for the allocators' own caches.
    EXPECT_LT(most_memory - memory_after_warm_up, 16 * 1024) << "kilobytes grown after the warm-up";
}

}  // namespace
