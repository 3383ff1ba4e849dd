// Start-up, the main loop, restart, the settings push and shutdown.
#include "game.h"

#include "asset_files.h"
#include "display_check.h"
#include "input/controls.h"
#include "input/held.h"
#include "renderer.h"
#include "window_icon.h"

#include <iostream>
#include <ostream>

int SCREEN_WIDTH = 800;
int SCREEN_HEIGHT = 600;
bool FULLSCREEN_MODE = false;

namespace {
// The three sound effects: the handle each is held in, its file, and the
// warning written when it cannot be loaded. Loading, volume and release all
// walk this list, in this order.
struct SoundEffect {
    Mix_Chunk* Game::*chunk;
    const char* path;
    const char* warning;
};
constexpr SoundEffect SOUND_EFFECTS[] = {
    {&Game::shoot_sound, "assets/sounds/bullet_shoot.wav", "Warning: Could not load bullet sound: "},
    {&Game::enemy_explosion_sound, "assets/sounds/enemy_explosion.wav", "Warning: Could not load explosion sound: "},
    {&Game::player_explosion_sound, "assets/sounds/player_explosion.wav",
     "Warning: Could not load player explosion sound: "},
};
constexpr const char* BACKGROUND_PATH = "assets/images/stars_background.png";
constexpr const char* FONT_PATH = "assets/fonts/arial.ttf";
constexpr int LARGE_FONT_POINTS = 36;
constexpr int SMALL_FONT_POINTS = 20;

// A console line: the message, the library's error text, a line end, a flush.
void report(std::ostream& stream, const char* message) {
    stream << message << SDL_GetError() << std::endl;
}

// Opening with no file name gives no font: the game then runs without text.
TTF_Font* open_font_or_fallback(int points) {
    TTF_Font* opened = open_font_file(FONT_PATH, points);
    return opened != nullptr ? opened : TTF_OpenFont(nullptr, points);
}
}  // namespace

// The fullscreen choice starts as the command line left it.
Settings::Settings() : fullscreen(FULLSCREEN_MODE) {}

Game::Game() : pad_quit(PAD_QUIT_HOLD_PASSES) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 || !found_a_display()) {
        report(std::cerr, "Failed to initialize SDL: ");
        running = false;
        return;
    }
    TTF_Init();

    const Uint32 window_flags = FULLSCREEN_MODE ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_SHOWN;
    window = SDL_CreateWindow("Zarkovane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH,
                              SCREEN_HEIGHT, window_flags);
    if (window == nullptr) {
        report(std::cerr, "Failed to create window: ");
        running = false;
        return;
    }

    renderer = open_renderer(window);
    if (renderer == nullptr) {
        report(std::cerr, "Failed to create renderer: ");
        SDL_DestroyWindow(window);
        window = nullptr;
        running = false;
        return;
    }

    clear_color = std::make_unique<SDL_Color>(BLACK);

    const int wanted_decoders = MIX_INIT_MP3 | MIX_INIT_OGG;
    if ((Mix_Init(wanted_decoders) & wanted_decoders) != wanted_decoders) {
        report(std::cout, "Warning: Could not initialize SDL_mixer: ");
    }
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) == -1) {
        report(std::cout, "Warning: Could not open audio: ");
    }

    load_sounds();
    load_background();
    open_large_font(true);
    small_font = open_font_or_fallback(SMALL_FONT_POINTS);

    // Last, and silent: a game without its window icon or controller support
    // plays as before.
    show_window_icon(window);
    gamepads.start();
}

Game::~Game() {
    free_sounds();
    if (background_texture != nullptr) {
        SDL_DestroyTexture(background_texture);
    }
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    if (small_font != nullptr) {
        TTF_CloseFont(small_font);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    // The audio device is a handle too: close it before the mixer shuts down,
    // or a later start in the same process finds the mixer still "open". The
    // mixer keeps its channel count across a close, so the channels go first:
    // a volume set after this must not reach channel memory that is freed.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
        Mix_AllocateChannels(0);
        Mix_CloseAudio();
    }
    Mix_Quit();
    TTF_Quit();
    gamepads.stop();
    SDL_Quit();
}

// All three loads come first, so every warning carries the error text that the
// last load left behind.
void Game::load_sounds() {
    for (const SoundEffect& effect : SOUND_EFFECTS) {
        this->*effect.chunk = load_sound_file(effect.path);
    }
    for (const SoundEffect& effect : SOUND_EFFECTS) {
        if (this->*effect.chunk == nullptr) {
            report(std::cout, effect.warning);
        }
    }
}

void Game::free_sounds() {
    for (const SoundEffect& effect : SOUND_EFFECTS) {
        Mix_Chunk*& chunk = this->*effect.chunk;
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }
}

void Game::load_background() {
    background_surface = load_image_file(BACKGROUND_PATH);
    if (background_surface == nullptr) {
        report(std::cout, "Warning: Could not load background image: ");
        return;
    }
    // A texture that cannot be made leaves the frame to be cleared instead.
    background_texture = SDL_CreateTextureFromSurface(renderer, background_surface);
    SDL_FreeSurface(background_surface);
    background_surface = nullptr;
}

void Game::open_large_font(bool announce_success) {
    font = open_font_file(FONT_PATH, LARGE_FONT_POINTS);
    if (font != nullptr) {
        if (announce_success) {
            std::cout << "Successfully loaded " << FONT_PATH << std::endl;
        }
        return;
    }
    report(std::cout, "Warning: Could not load assets/fonts/arial.ttf: ");
    font = TTF_OpenFont(nullptr, LARGE_FONT_POINTS);
    if (font == nullptr) {
        report(std::cout, "Warning: Could not load default font: ");
    } else if (announce_success) {
        std::cout << "Successfully loaded default font" << std::endl;
    }
}

void Game::run(const std::function<void()>& after_each_pass) {
    apply_settings();
    while (running) {
        run_frame();
        SDL_Delay(16);
        if (after_each_pass) {
            after_each_pass();
        }
    }
}

// The panel pauses the simulation and the held R and Q, never the drawing.
// Back's hold is counted in every pass, so that, like Q, a Back held through
// the panel quits as soon as it closes.
void Game::run_frame() { run_pass(true); }

void Game::run_frame_unshown() { run_pass(false); }

void Game::run_pass(bool shown) {
    handle_events();
    const bool pad_quits = pad_quit.held_through(is_held(HeldControl::quit, HeldOn::pads, gamepads));
    if (!settings.show_settings) {
        update();
    }
    if (shown) {
        draw();
    } else {
        advance_animations();
    }
    if (!settings.show_settings) {
        if (is_held(HeldControl::restart, HeldOn::keyboard, gamepads) && lives <= 0) {
            restart();
        }
        if (is_held(HeldControl::quit, HeldOn::keyboard, gamepads) || pad_quits) {
            running = false;
        }
    }
}

void Game::restart() {
    settings.show_settings = false;

    free_sounds();
    load_sounds();

    if (background_texture != nullptr) {
        SDL_DestroyTexture(background_texture);
        background_texture = nullptr;
    }
    load_background();

    if (font != nullptr) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    open_large_font(false);

    reset_play();
    apply_settings();
}

void Game::reset_play() {
    score = 0;
    lives = 3;
    enemy_direction = 1;
    move_down = false;
    spawn_timer = 0;
    spawn_delay = 60;
    intro_timer = 0;
    intro_duration = 120;
    enemies.clear();
    enemy_bullets.clear();
    player_bullets.clear();
    incoming_enemies.clear();
    explosions.clear();
    running = true;
    shoot_cooldown = 0;

    player.x = static_cast<float>(SCREEN_WIDTH / 2 - player.width / 2);
    player.y = static_cast<float>(SCREEN_HEIGHT - player.height - 20);
    player.color = player.base_color;
}

void Game::apply_settings() {
    for (const SoundEffect& effect : SOUND_EFFECTS) {
        if (Mix_Chunk* chunk = this->*effect.chunk) {
            Mix_VolumeChunk(chunk, settings.sfx_volume);
        }
    }
    Mix_VolumeMusic(settings.music_volume);
    // Every channel: none at all when the audio device never opened, and the
    // mixer would then divide by that count (a crash in the browser).
    if (Mix_AllocateChannels(-1) > 0) {
        Mix_Volume(-1, settings.sfx_volume);
    }
    FULLSCREEN_MODE = settings.fullscreen;
    if (window != nullptr) {
        SDL_SetWindowFullscreen(window, settings.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    }
}
