// The fixture of the end-to-end tests: one private X session for all the
// tests of a program, the game started in it as a player starts it, and
// waits on what its window shows, on its input and on its end. The desktop
// game's tests and the Windows game's share it.
//
// Nothing here waits for a fixed time: every wait polls the screen (or the
// process) for what must show up, with bounds wide enough for a sanitizer
// build, or wine, on a busy machine.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen.h"
#include "x_session.h"

namespace e2e {

// Anything the game shows within a few hundred frames, and its end. Only
// last resorts, and generous: a sanitizer build, or wine, on a machine busy
// with other work may draw just a few frames a second.
constexpr Seconds SHORT_BOUND{240};
constexpr Seconds EXIT_BOUND{120};

// Where the game is started and its assets lie.
inline const std::string REPOSITORY = ZARKOVANE_REPOSITORY;
inline const std::string FONT_PATH = REPOSITORY + "/assets/fonts/arial.ttf";
inline const std::string BACKGROUND_PATH = REPOSITORY + "/assets/images/stars_background.png";

// Places in the 800 x 600 window, from the facts the browser tests share
// (tests/screen_facts.json).
constexpr int WINDOW_WIDTH = screen_facts::window::SIZE[0];
constexpr int WINDOW_HEIGHT = screen_facts::window::SIZE[1];
constexpr int SHIP_ROW = WINDOW_HEIGHT - screen_facts::ship::ROW_FROM_BOTTOM;  // 575, near the ship's bottom
constexpr int SHIP_START_CENTER = screen_facts::ship::START_CENTER;
// In the settings panel (PX 200, PY 140).
constexpr int PX = (WINDOW_WIDTH - screen_facts::settings_panel::SIZE[0]) / 2;
constexpr int PY = (WINDOW_HEIGHT - screen_facts::settings_panel::SIZE[1]) / 2;
constexpr const int (&MUSIC_TRACK)[4] = screen_facts::settings_panel::MUSIC_TRACK;
constexpr int MUSIC_TRACK_Y = PY + MUSIC_TRACK[1] + MUSIC_TRACK[3] / 2;  // its middle row, 327
constexpr int MUSIC_KNOB_X = PX + MUSIC_TRACK[0] + MUSIC_TRACK[2] / 2;   // knob centre at the default 50 %, 380
// Inside the panel, on no control (300, 290).
constexpr int PANEL_EMPTY_X = PX + screen_facts::settings_panel::EMPTY[0];
constexpr int PANEL_EMPTY_Y = PY + screen_facts::settings_panel::EMPTY[1];

class ZarkovaneE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = std::make_unique<XSession>(); }
    static void TearDownTestSuite() { session_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(session_ != nullptr && session_->ok()) << (session_ ? session_->error() : "no X session");
        ASSERT_TRUE(large_.ok()) << large_.error();
        ASSERT_TRUE(small_.ok()) << small_.error();
    }

    void TearDown() override {
        if (session_ == nullptr || !session_->ok()) {
            return;
        }
        session_->release_all();
        game_.reset();
        // The next test must not find this game's window still on the screen.
        const auto deadline = std::chrono::steady_clock::now() + EXIT_BOUND;
        while (session_->ok() && session_->find_window("Zarkovane") &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    XSession& x() { return *session_; }

    // Starts the game as a player does and waits for its window; with
    // `closed_descriptor` 0, 1 or 2, without that standard stream.
    ::testing::AssertionResult start_game(const std::vector<std::string>& arguments,
                                          const std::string& directory = REPOSITORY,
                                          const std::vector<std::string>& preload = {},
                                          const std::vector<std::string>& environment = {},
                                          int closed_descriptor = -1) {
        game_ = std::make_unique<GameProcess>(x(), arguments, directory, preload, environment, closed_descriptor);
        return wait_for_window();
    }

    // Reaches the game through another program (a shortcut's launcher, say)
    // and waits for its window.
    ::testing::AssertionResult start_program(const Program& program, const std::string& directory,
                                             const std::vector<std::string>& environment = {}) {
        game_ = std::make_unique<GameProcess>(x(), program, directory, environment);
        return wait_for_window();
    }

    ::testing::AssertionResult wait_for_window() {
        if (!game_->started()) {
            return ::testing::AssertionFailure() << "could not start the game: " << game_->error();
        }
        const auto deadline = std::chrono::steady_clock::now() + SHORT_BOUND;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!game_->running()) {
                return ::testing::AssertionFailure() << "the game ended before showing a window\n"
                                                     << game_->output_report();
            }
            if (const std::optional<Window> found = x().find_window("Zarkovane")) {
                window_ = *found;
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ::testing::AssertionFailure() << "no viewable window titled \"Zarkovane\" appeared\n"
                                             << game_->output_report() << "\n"
                                             << game_->state_report() << "\n"
                                             << x().report();
    }

    // The game window's contents. SDL may replace the window it first shows
    // (to give the renderer a window it can use), so a window that has gone
    // is looked up again by its title.
    std::optional<Image> capture_game() {
        if (std::optional<Image> image = x().capture(window_)) {
            return image;
        }
        if (const std::optional<Window> found = x().find_window("Zarkovane")) {
            window_ = *found;
            return x().capture(window_);
        }
        return std::nullopt;
    }

    // Polls the window until `condition` holds on a capture, which lands in
    // `shown`. Fails when the game ends or the bound passes; the last capture
    // is then kept under the build directory to show what was on screen.
    ::testing::AssertionResult wait_for(const std::string& what, const std::function<bool(const Image&)>& condition,
                                        Image* shown = nullptr, Seconds bound = SHORT_BOUND) {
        Image last;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!game_->running()) {
                return ::testing::AssertionFailure() << "the game ended while waiting for: " << what << "\n"
                                                     << game_->output_report();
            }
            if (std::optional<Image> image = capture_game()) {
                if (condition(*image)) {
                    if (shown != nullptr) {
                        *shown = std::move(*image);
                    }
                    return ::testing::AssertionSuccess();
                }
                last = std::move(*image);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ::testing::AssertionFailure() << "not shown within " << bound.count() << " s: " << what
                                             << keep_failure_capture(last, what);
    }

    // The game ends by itself with status 0 and without a sanitizer report.
    ::testing::AssertionResult exits_cleanly() {
        const std::optional<int> status = game_->wait_for_exit(EXIT_BOUND);
        if (!status) {
            return ::testing::AssertionFailure() << "the game is still running\n" << game_->output_report();
        }
        const std::string errors = game_->standard_error();
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
            if (errors.find(report) != std::string::npos) {
                return ::testing::AssertionFailure() << "sanitizer report\n" << game_->output_report();
            }
        }
        // Under wine, a program's last thread may end before its process has
        // finished the libraries' teardown, which on a busy machine can take
        // longer than the second wineserver then grants before it kills the
        // process: the game has ended, but its exit code is lost.
        const bool killed_after_its_end_under_wine = *ZARKOVANE_RUNNER != '\0' && *status == 128 + SIGKILL;
        if (*status != 0 && !killed_after_its_end_under_wine) {
            return ::testing::AssertionFailure() << "exit status " << *status << "\n" << game_->output_report();
        }
        return ::testing::AssertionSuccess();
    }

    // Q is read once a frame, which under wine on a busy machine may come
    // seldom: it is held until the game is seen to end.
    ::testing::AssertionResult quits_with_q() {
        x().key_down("q");
        ::testing::AssertionResult result = exits_cleanly();
        x().key_up("q");
        return result;
    }

    // Proves that at least `frames` more frames are drawn while the settings
    // panel is open: the music knob takes the hover colour while the pointer
    // is on its track and loses it when the pointer leaves, and each change
    // needs a new frame before it shows.
    ::testing::AssertionResult draw_frames_in_panel(int frames) {
        for (int i = 0; i < frames; ++i) {
            const bool on_track = i % 2 == 0;
            x().move_pointer(window_, on_track ? PANEL_EMPTY_X : PANEL_EMPTY_X + 10,
                             on_track ? MUSIC_TRACK_Y : PANEL_EMPTY_Y);
            const Rgb knob = on_track ? BUTTON_HIGHLIGHT : SLIDER_KNOB;
            ::testing::AssertionResult shown = wait_for(
                "music knob in " + describe(knob) + " at frame " + std::to_string(i),
                [&](const Image& image) { return image.at(MUSIC_KNOB_X, MUSIC_TRACK_Y) == knob; });
            if (!shown) {
                return shown;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Holds an arrow key until the middle of the ship satisfies `arrived`.
    ::testing::AssertionResult steer_ship(const std::string& key, const std::string& what,
                                          const std::function<bool(int)>& arrived) {
        x().key_down(key);
        ::testing::AssertionResult result = wait_for(what, [&](const Image& image) {
            const std::optional<int> middle = ship_center(image, SHIP_ROW);
            return middle && arrived(*middle);
        });
        x().key_up(key);
        return result;
    }

    // Saves a README screenshot when ZARKOVANE_SCREENSHOT_DIR names a directory.
    void screenshot(const Image& image, const std::string& name) {
        const char* directory = std::getenv("ZARKOVANE_SCREENSHOT_DIR");
        if (directory == nullptr || *directory == '\0') {
            return;
        }
        std::error_code ignored;
        std::filesystem::create_directories(directory, ignored);
        std::string error;
        EXPECT_TRUE(image.save_png(std::string(directory) + "/" + name + ".png", error)) << error;
    }

    std::string keep_failure_capture(const Image& image, const std::string& what) {
        if (image.empty()) {
            return "\n(no capture of the window could be made)";
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + what;
        for (char& c : name) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-') {
                c = '_';
            }
        }
        std::error_code ignored;
        std::filesystem::create_directories(E2E_FAILURE_DIR, ignored);
        const std::string path = std::string(E2E_FAILURE_DIR) + "/" + name.substr(0, 120) + ".png";
        std::string error;
        return image.save_png(path, error) ? "\nlast capture: " + path : "\n(capture not saved: " + error + ")";
    }

    bool shows_large(const Image& image, const std::string& text, int center_x, int top, const Rgb& color) const {
        const TextMask mask = large_.render(text);
        return shows_text(image, mask, centered_left(mask, center_x), top, color);
    }

    bool shows_get_ready(const Image& image) const { return shows_large(image, "GET READY!", 400, 300, WHITE_RGB); }

    // During the intro no enemy is on the screen yet, so everything away from
    // the text and the ship is sky: the star field exactly as the picture
    // has it, with stars to be seen.
    ::testing::AssertionResult shows_intro_sky(const Image& intro) const {
        SDL_Surface* loaded = IMG_Load(BACKGROUND_PATH.c_str());
        if (loaded == nullptr) {
            return ::testing::AssertionFailure() << BACKGROUND_PATH << ": " << IMG_GetError();
        }
        SDL_Surface* sky = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(loaded);
        if (sky == nullptr) {
            return ::testing::AssertionFailure() << SDL_GetError();
        }
        int compared = 0;
        int different = 0;
        int bright = 0;
        for (int y = 0; y < 600; ++y) {
            const bool clear_of_sprites = y < 290 || (y >= 350 && y < 545);
            for (int x = 0; x < 800 && clear_of_sprites; ++x) {
                const Uint32 word = static_cast<const Uint32*>(sky->pixels)[y * sky->pitch / 4 + x];
                const Rgb expected{static_cast<Uint8>(word >> 16), static_cast<Uint8>(word >> 8),
                                   static_cast<Uint8>(word)};
                const Rgb seen = intro.at(x, y);
                ++compared;
                different += seen != expected ? 1 : 0;
                bright += seen.r + seen.g + seen.b > 300 ? 1 : 0;
            }
        }
        SDL_FreeSurface(sky);
        if (different != 0 || bright <= 50) {
            return ::testing::AssertionFailure() << different << " of " << compared << " sky pixels differ from "
                                                 << BACKGROUND_PATH << "; " << bright << " bright ones (stars)";
        }
        return ::testing::AssertionSuccess();
    }

    bool shows_score_line(const Image& image, int score, int lives) const {
        return shows_text(image, large_.render("Score: " + std::to_string(score)), 10, 10, WHITE_RGB) &&
               shows_text(image, large_.render("Lives: " + std::to_string(lives)), 650, 10, WHITE_RGB);
    }

    inline static std::unique_ptr<XSession> session_;
    std::unique_ptr<GameProcess> game_;
    Window window_ = 0;
    Typesetter large_{FONT_PATH, 36};
    Typesetter small_{FONT_PATH, 20};
};

}  // namespace e2e
