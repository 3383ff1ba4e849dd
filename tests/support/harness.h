// What the game's tests share: a real headless Game in a working directory of
// the test's choosing, captured console output, held keys and queued events,
// and pixels read back from the real renderer.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <tuple>
#include <utility>

#include "game.h"

namespace test_support {

// Puts SCREEN_WIDTH, SCREEN_HEIGHT and FULLSCREEN_MODE back to their defaults.
void reset_globals();

// A fresh temporary directory that becomes the working directory for the
// lifetime of the object, holding a copy of the game's assets (or none).
class WorkingDirectory {
public:
    enum class Assets { all, none };
    explicit WorkingDirectory(Assets assets = Assets::all);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Paths are relative to the directory, e.g. "assets/fonts/arial.ttf".
    void remove(const std::string& relative) const;
    void write(const std::string& relative, const std::string& bytes) const;
    void corrupt(const std::string& relative) const;  // garbage bytes in place of the file
    void copy_from_assets(const std::string& relative, const std::string& source_relative) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The game's asset files, relative to a working directory.
inline constexpr const char* SHOOT_WAV = "assets/sounds/bullet_shoot.wav";
inline constexpr const char* ENEMY_EXPLOSION_WAV = "assets/sounds/enemy_explosion.wav";
inline constexpr const char* PLAYER_EXPLOSION_WAV = "assets/sounds/player_explosion.wav";
inline constexpr const char* BACKGROUND_PNG = "assets/images/stars_background.png";
inline constexpr const char* FONT_TTF = "assets/fonts/arial.ttf";

// Captures everything written to a file descriptor (1 or 2) until `text()`.
class CapturedOutput {
public:
    explicit CapturedOutput(int fd);
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    // Stops capturing (if still capturing) and returns what was written.
    std::string text();

private:
    void stop();
    int fd_;
    int saved_fd_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// Console output: its lines, and a check that it is exactly these lines,
// each a message followed by whatever error text the library gave.
std::vector<std::string> lines_of(const std::string& text);
bool starts_with(const std::string& text, const std::string& prefix);
void expect_message_lines(const std::string& output, const std::vector<std::string>& prefixes);

// Holds a key down (or lets it go) in the keyboard state that the game reads
// with SDL_GetKeyboardState.
void hold_key(SDL_Scancode key, bool down = true);
void release_all_keys();

// Events queued on SDL's real queue, taken by the next handle_events.
void push_key(SDL_Keycode key, bool down = true);
void push_key_press(SDL_Keycode key);  // down, then up
void push_mouse_button(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT);
void push_click(int x, int y, Uint8 button = SDL_BUTTON_LEFT);  // down, then up
void push_motion(int x, int y);
void push_quit();

// Everything the event dispatch may change, so that "nothing happened" or
// "the same happened" is one comparison. The mixer's volumes are read back
// from the shot sound, which must be loaded.
inline auto dispatch_state(const Game& game) {
    const Settings& s = game.settings;
    return std::make_tuple(s.sfx_volume, s.music_volume, s.show_settings, s.sfx_percent, s.music_percent,
                           s.sfx_slider_hover, s.music_slider_hover, s.apply_hover, s.close_hover, s.fullscreen,
                           s.fullscreen_hover, s.dragging_slider, s.drag_start_x, s.drag_start_value,
                           s.selected_option, s.game_over_selection, game.running, game.shooting,
                           game.shoot_cooldown, game.lives, game.score, game.intro_timer, FULLSCREEN_MODE,
                           Mix_VolumeChunk(game.shoot_sound, -1), Mix_VolumeMusic(-1));
}
using DispatchState = decltype(dispatch_state(std::declval<const Game&>()));

// Reads one pixel of the current render target.
SDL_Color read_pixel(SDL_Renderer* renderer, int x, int y);
bool same_color(SDL_Color a, SDL_Color b);  // r, g, b compared; alpha ignored
std::string describe(SDL_Color color);

// A real Game, built under SDL's dummy drivers in a working directory that
// holds all the assets, with the generator seeded and no key held.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds a new Game, e.g. after changing the globals or the directory.
    void make_game();

    std::unique_ptr<WorkingDirectory> directory;
    std::unique_ptr<Game> game;
};

// A GameTest for the event dispatch: the settings pushed to the mixer and the
// window as the main loop does before its first pass, events queued on SDL's
// queue and taken by dispatch(), and the places the dispatch acts in.
class DispatchTest : public GameTest {
protected:
    void SetUp() override;

    void dispatch() { game->handle_events(); }

    // The default settings, pushed to the mixer and the window.
    void fresh_settings();
    void open_panel(int focus = FOCUS_APPLY);
    // A lost game with something on the score line, so a restart shows.
    void lose();
    bool restarted() const { return game->lives == 3 && game->score == 0 && game->intro_timer == 0; }
};

}  // namespace test_support

// Lets gtest print colours readably.
void PrintTo(const SDL_Color& color, std::ostream* os);
bool operator==(const SDL_Color& a, const SDL_Color& b);
