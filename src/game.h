// The game's classes, its named constants and the three process-wide values.
//
// Everything that lives for the whole run is held by the one `Game`; the entity
// records are plain values copied in and out of its vectors.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/gamepads.h"
#include "input/long_press.h"

// Process-wide values, written by the command line before the Game exists.
extern int SCREEN_WIDTH;
extern int SCREEN_HEIGHT;
extern bool FULLSCREEN_MODE;

// Named constants of the game.
inline constexpr float PLAYER_SPEED = 7.0f;
inline constexpr float ENEMY_SPEED_Y = 2.0f;
inline constexpr float ENEMY_SPEED_X = 5.0f;
inline constexpr int WOBBLE_AMOUNT = 30;
inline constexpr float WOBBLE_SPEED = 1.05f;
inline constexpr SDL_Color EXPLOSION_CENTER_COLOR = {255, 255, 255, 255};
inline constexpr SDL_Color EXPLOSION_COLOR = {255, 255, 0, 255};
inline constexpr int EXPLOSION_RADIUS_END = 30;
inline constexpr int EXPLOSION_RADIUS_START = 5;
inline constexpr int EXPLOSION_DURATION = 10;
inline constexpr SDL_Color RED = {255, 0, 0, 255};
inline constexpr SDL_Color GREEN = {0, 255, 0, 255};
inline constexpr SDL_Color WHITE = {255, 255, 255, 255};
inline constexpr SDL_Color BLACK = {0, 0, 0, 255};

// The player's ship at the bottom of the screen.
struct Player {
    int width = 50;
    int height = 30;
    float x;
    float y;
    float speed = PLAYER_SPEED;
    SDL_Color base_color = GREEN;
    SDL_Color color = GREEN;

    // entities.cpp
    Player();
    void move(const std::string& direction);
    SDL_Rect get_rect() const;
    void update_color(int lives);
    // sprites.cpp
    void draw(SDL_Renderer* renderer) const;
};

// One member of the formation or of a wave flying in.
struct Enemy {
    int width = 40;
    int height = 40;
    float x;
    float y;
    float speed_x = ENEMY_SPEED_X;
    float speed_y = ENEMY_SPEED_Y;
    SDL_Color color{};
    std::vector<SDL_Color> colors;
    int shape = 0;  // 0 square body, anything else a round one
    float wobble_offset = 0.0f;
    int wobble_direction = 0;  // 0: this enemy never wobbles
    float wobble_speed = WOBBLE_SPEED;
    int wobble_amount = WOBBLE_AMOUNT;
    float rotation = 0.0f;
    float rotation_speed = 0.0f;
    bool exploding = false;
    float target_y = 0.0f;
    float entry_speed = 0.0f;

    // entities.cpp
    Enemy(float x, float y);
    void update();
    SDL_Rect get_rect() const;
    // sprites.cpp
    void draw(SDL_Renderer* renderer) const;
    // Fills a disc on any 32-bit surface; pixels outside the surface are skipped.
    static void draw_circle_on_surface(SDL_Surface* surface, int cx, int cy, int radius, Uint32 pixel);
};

// A shot of either side.
struct Bullet {
    float x;
    float y;
    int width = 5;
    int height = 15;
    float speed = 7.0f;
    bool is_enemy;
    SDL_Color color;

    // entities.cpp
    Bullet(float x, float y, bool is_enemy);
    void move();
    SDL_Rect get_rect() const;
    // sprites.cpp
    void draw(SDL_Renderer* renderer) const;
};

// One explosion animation; the frame drawing is its clock.
struct ExplosionEffect {
    float x;
    float y;
    int frame = 0;
    int duration = EXPLOSION_DURATION;
    bool is_player;

    ExplosionEffect(float x, float y, bool is_player);  // entities.cpp
};

// The codes that `Settings` keeps as ints.
//
// The panel's keyboard focus (`selected_option`), in the order Tab visits the
// controls.
inline constexpr int FOCUS_SFX_SLIDER = 0;
inline constexpr int FOCUS_MUSIC_SLIDER = 1;
inline constexpr int FOCUS_APPLY = 2;
inline constexpr int FOCUS_CLOSE = 3;
inline constexpr int FOCUS_FULLSCREEN = 4;
inline constexpr int FOCUS_COUNT = 5;
// The highlighted entry of the game-over screen (`game_over_selection`), in
// the order the arrows and Tab go through them.
inline constexpr int GAME_OVER_RESTART = 0;
inline constexpr int GAME_OVER_QUIT = 1;
inline constexpr int GAME_OVER_SETTINGS = 2;
inline constexpr int GAME_OVER_ENTRY_COUNT = 3;
// The slider being dragged (`dragging_slider`).
inline constexpr int NO_SLIDER = 0;
inline constexpr int SFX_SLIDER = 1;
inline constexpr int MUSIC_SLIDER = 2;

// The user's settings and the interaction state of the settings panel and of
// the game-over screen.
struct Settings {
    int sfx_volume = 44;
    int music_volume = 64;
    bool show_settings = false;
    int sfx_percent = 35;
    int music_percent = 50;
    bool sfx_slider_hover = false;
    bool music_slider_hover = false;
    bool apply_hover = false;
    bool close_hover = false;
    bool fullscreen;
    bool fullscreen_hover = false;
    int dragging_slider = NO_SLIDER;
    int drag_start_x = 0;
    int drag_start_value = 0;
    int selected_option = FOCUS_APPLY;
    int game_over_selection = GAME_OVER_RESTART;

    Settings();  // game.cpp
};

// The one game: everything that lives for the whole run.
//
// The fields keep the order the game's record has always had (it is also the
// order they are built in); the comments say which files write them. The
// operations are grouped by the file that defines them, so that this class
// reads as a map of the game's sources.
class Game {
public:
    // The game in progress: simulation.cpp plays it, frame.cpp draws it and
    // restart() in game.cpp sets it up anew.
    Player player;
    std::vector<Enemy> enemies;
    std::vector<Bullet> player_bullets;
    std::vector<Bullet> enemy_bullets;
    int score = 0;
    int lives = 3;
    int enemy_direction = 1;
    bool move_down = false;
    int spawn_timer = 0;
    int spawn_delay = 60;
    int intro_timer = 0;
    int intro_duration = 120;
    std::vector<Enemy> incoming_enemies;
    int kill_count = 0;
    int kills_per_life = 50;
    std::vector<ExplosionEffect> explosions;
    // The window and the media, owned by game.cpp (null: not available), and
    // the main loop's flag, which a quit clears.
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    std::unique_ptr<SDL_Color> clear_color;
    bool running = true;
    SDL_Surface* background_surface = nullptr;
    SDL_Texture* background_texture = nullptr;
    Mix_Chunk* shoot_sound = nullptr;
    Mix_Chunk* enemy_explosion_sound = nullptr;
    Mix_Chunk* player_explosion_sound = nullptr;
    TTF_Font* font = nullptr;
    TTF_Font* small_font = nullptr;
    // The fire: events.cpp starts and stops it, simulation.cpp keeps its pace.
    bool shooting = false;
    int shoot_cooldown = 0;
    // The settings and the state of the panel and the game-over screen:
    // events.cpp changes them, gui.cpp draws them.
    Settings settings;
    // The gamepads (input/).
    Gamepads gamepads;  // controllers plugged in, if any: the keyboard needs none
    LongPress pad_quit;  // Back, held long enough to quit

    // ---- game.cpp: start-up, the main loop, restart, the settings push, shutdown
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    // The main loop, until a quit; `after_each_pass`, if given, is called
    // after each pass and its pause (the Windows game watches its pace).
    void run(const std::function<void()>& after_each_pass = nullptr);
    void run_frame();  // one pass of the main loop, without its pause
    // The same pass for a frame that is never shown (the browser shows only
    // the last of the passes it takes at once): everything advances as in
    // run_frame(), the animations too, but nothing is painted or presented.
    void run_frame_unshown();
    void restart();
    // The game in progress set up anew (score, lives, waves, the ship), as
    // restart() leaves it after reloading the assets; the assets, the settings
    // and the window are left as they are.
    void reset_play();
    void apply_settings();
    // A new renderer for the window where the old one lost its device (a
    // graphics reset) or cannot keep the pace (the Windows game), with the
    // background loaded again where there was one; false when none could be
    // made.
    bool renew_renderer();

private:
    void run_pass(bool shown);
    // Asset loading shared by start-up and restart.
    void load_sounds();
    void free_sounds();
    void load_background();
    void open_large_font(bool announce_success);

public:
    // ---- simulation.cpp: one simulation step
    void update();
    void check_collisions();
    void enemy_shoot();

private:
    void spawn_wave();
    void move_player();
    void fire_player_bullet();
    void advance_bullets();
    void advance_incoming_enemies();
    void move_formation();
    void scatter_enemies();
    void drop_departed_enemies();
    void run_wave_timer();

public:
    // ---- events.cpp: the event dispatch, the game-over keys and clicks, the panel's behaviour
    void handle_events();

private:
    void handle_key_press(SDL_Keycode key);
    void handle_fire_release(bool fire_held_elsewhere);
    void handle_panel_hover(int x, int y);
    void handle_panel_click(int x, int y);
    void handle_game_over_click(int x, int y);
    void handle_slider_drag(int x);
    void handle_escape();
    void handle_panel_key(SDL_Keycode key);
    void handle_game_over_key(SDL_Keycode key);
    void apply_and_close_panel();
    void activate_game_over_entry(int entry);

    // ---- input/gamepad_events.cpp: the gamepad's share of the dispatch
    void handle_gamepad_event(const SDL_Event& event);

public:
    // ---- frame.cpp: one composed frame
    void draw();  // advance_animations(), then the frame painted and presented
    // What drawing advances: the explosions' clock (each one a frame on, and
    // gone after its last) and the ship's colour, taken from the lives.
    void advance_animations();

private:
    void paint();
    void draw_explosions();

public:
    // ---- gui.cpp: text, the game-over screen and the settings panel
    void draw_game_over_screen();
    void draw_settings_panel();
    void draw_text(const std::string& text, int x, int y, SDL_Color color);
    void draw_text_centered(const std::string& text, int x, int y, SDL_Color color);
    void draw_text_small(const std::string& text, int x, int y, SDL_Color color);
    void draw_text_small_centered(const std::string& text, int x, int y, SDL_Color color);

private:
    void draw_slider(const SDL_Rect& track, int percent, bool hover);
    void draw_button(const SDL_Rect& rect, int focus_index, bool hover);
    void draw_text_with(TTF_Font* text_font, const std::string& text, int x, int y, SDL_Color color,
                        bool centered, bool report_failures);
};
