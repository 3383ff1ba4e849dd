// The game played as a player plays it: the built executable in a real window
// on an X server, real key presses and mouse clicks, and the screen read back
// pixel by pixel.
//
// Nothing here waits for a fixed time. Every wait polls the screen (or the
// process) for what must show up, with bounds wide enough for a sanitizer
// build on a busy machine. Frames are counted by the game's own reactions:
// while the settings panel is open, each hover change that appears on screen
// proves that one more frame was drawn.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "screen.h"
#include "x_session.h"

namespace {

using namespace e2e;

// A game lost by honest play: the formation needs some three thousand frames
// to step down onto the ship, enemy fire usually ends it sooner.
constexpr Seconds LOST_GAME_BOUND{480};

// Places in the 800 x 600 window (more in game_fixture.h).
// The game-over box (GX 175, GY 160): a point of its body, and a point of
// each entry away from its outlines and label.
constexpr int GX = (WINDOW_WIDTH - screen_facts::game_over::BOX_SIZE[0]) / 2;
constexpr int GY = (WINDOW_HEIGHT - screen_facts::game_over::BOX_SIZE[1]) / 2;
constexpr int BOX_SAMPLE_X = GX + screen_facts::game_over::BOX_SAMPLE[0];  // 180
constexpr int BOX_SAMPLE_Y = GY + screen_facts::game_over::BOX_SAMPLE[1];  // 170
constexpr int entry_sample_x(int entry) {
    return GX + screen_facts::game_over::ENTRIES[entry][0] + screen_facts::game_over::ENTRY_SAMPLE[0];
}
constexpr int entry_sample_y(int entry) {
    return GY + screen_facts::game_over::ENTRIES[entry][1] + screen_facts::game_over::ENTRY_SAMPLE[1];
}
constexpr int RESTART_X = entry_sample_x(0), RESTART_Y = entry_sample_y(0);     // 256, 348
constexpr int QUIT_X = entry_sample_x(1), QUIT_Y = entry_sample_y(1);           // 416, 348
constexpr int SETTINGS_X = entry_sample_x(2), SETTINGS_Y = entry_sample_y(2);  // 326, 408
// Settings panel (PX 200, PY 140): a point of its body, two points of the
// window off it, and the middle row of the effects track.
constexpr int PANEL_SAMPLE_X = PX + screen_facts::settings_panel::SAMPLE[0];  // 210
constexpr int PANEL_SAMPLE_Y = PY + screen_facts::settings_panel::SAMPLE[1];  // 150
constexpr const int (&OFF_PANEL)[2][2] = screen_facts::settings_panel::OUTSIDE;
constexpr const int (&EFFECTS_TRACK)[4] = screen_facts::settings_panel::EFFECTS_TRACK;
constexpr int EFFECTS_TRACK_Y = PY + EFFECTS_TRACK[1] + EFFECTS_TRACK[3] / 2;  // 247
// Apply and Close, each sampled near its left edge below its label.
constexpr int APPLY_SAMPLE_X = PX + screen_facts::settings_panel::APPLY[0] + 10;     // 280
constexpr int CLOSE_SAMPLE_X = PX + screen_facts::settings_panel::CLOSE[0] + 10;     // 420
constexpr int BUTTONS_SAMPLE_Y = PY + screen_facts::settings_panel::APPLY[1] + 38;   // 438

// Where a pixel of the game's 800 x 600 frame shows in the window: in a
// window of the game's size where it is drawn; fullscreen on the 1280 x 1024
// screen scaled by 1.6 (to 1280 x 960) between black bars of 32 rows.
struct Fit {
    double scale = 1.0;
    int top = 0;
    int x(int game_x) const { return static_cast<int>((game_x + 0.5) * scale); }
    int y(int game_y) const { return top + static_cast<int>((game_y + 0.5) * scale); }
};
constexpr Fit FULLSCREEN_FIT{1.6, 32};

bool shows_game_over(const Image& image, int selected, const Fit& fit = Fit{}) {
    const Rgb restart = image.at(fit.x(RESTART_X), fit.y(RESTART_Y));
    const Rgb quit = image.at(fit.x(QUIT_X), fit.y(QUIT_Y));
    const Rgb settings = image.at(fit.x(SETTINGS_X), fit.y(SETTINGS_Y));
    const Rgb expected[3] = {selected == 0 ? BUTTON_HIGHLIGHT : BUTTON_COLOR,
                             selected == 1 ? BUTTON_HIGHLIGHT : BUTTON_COLOR,
                             selected == 2 ? BUTTON_HIGHLIGHT : BUTTON_COLOR};
    return restart == expected[0] && quit == expected[1] && settings == expected[2] &&
           image.at(fit.x(BOX_SAMPLE_X), fit.y(BOX_SAMPLE_Y)) == PANEL_BG;
}

bool shows_settings_panel(const Image& image) {
    return image.at(PANEL_SAMPLE_X, PANEL_SAMPLE_Y) == PANEL_BG &&
           image.at(OFF_PANEL[0][0], OFF_PANEL[0][1]) == BLACK_RGB &&
           image.at(OFF_PANEL[1][0], OFF_PANEL[1][1]) == BLACK_RGB;
}

// ------------------------------------------------------------------ window

struct WindowCase {
    const char* name;
    std::vector<std::string> arguments;
    int width;
    int height;
    bool fullscreen;
    // Where the ship's middle shows: the game's own size decides where it is
    // drawn, and the screen's how the frame is scaled.
    int ship_x;
    int ship_y;
};

void PrintTo(const WindowCase& window_case, std::ostream* out) { *out << window_case.name; }

class WindowOptions : public ZarkovaneE2E, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowOptions, OpensTheWindowThatTheOptionsAskFor) {
    const WindowCase& expected = GetParam();
    ASSERT_TRUE(start_game(expected.arguments));

    // Found by its exact title; the size is the size of its contents.
    std::vector<std::string> state;
    ASSERT_TRUE(wait_for(
        "a " + std::to_string(expected.width) + "x" + std::to_string(expected.height) + " window with the ship",
        [&](const Image& image) {
            state = x().net_wm_state(window_);
            const bool fullscreen =
                std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
            return image.width() == expected.width && image.height() == expected.height &&
                   fullscreen == expected.fullscreen && image.at(expected.ship_x, expected.ship_y) == GREEN_RGB;
        }));
    const std::optional<Geometry> geometry = x().geometry(window_);
    ASSERT_TRUE(geometry.has_value());
    if (expected.fullscreen) {
        EXPECT_EQ(geometry->x, 0);
        EXPECT_EQ(geometry->y, 0);
    }
    EXPECT_TRUE(quits_with_q());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowOptions,
    ::testing::Values(WindowCase{"NoOptions", {}, 800, 600, false, 400, 575},
                      WindowCase{"WidthAndHeight", {"--width", "1024", "--height", "768"}, 1024, 768, false, 512,
                                 743},
                      WindowCase{"Fullscreen",
                                 {"--fullscreen"},
                                 XSession::SCREEN_WIDTH,
                                 XSession::SCREEN_HEIGHT,
                                 true,
                                 FULLSCREEN_FIT.x(SHIP_START_CENTER),
                                 FULLSCREEN_FIT.y(SHIP_ROW)}),
    [](const ::testing::TestParamInfo<WindowCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------------------ quitting

struct QuitCase {
    const char* name;
    std::function<void(XSession&, Window)> quit;
};

void PrintTo(const QuitCase& quit_case, std::ostream* out) { *out << quit_case.name; }

class Quitting : public ZarkovaneE2E, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quitting, EndsTheProgramWithStatusZero) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));
    GetParam().quit(x(), window_);
    EXPECT_TRUE(exits_cleanly());
}

INSTANTIATE_TEST_SUITE_P(
    QKeyAndCloseButton, Quitting,
    ::testing::Values(QuitCase{"QKey", [](XSession& session, Window) { session.key_down("q"); }},
                      QuitCase{"CloseButton", [](XSession& session, Window window) { session.request_close(window); }}),
    [](const ::testing::TestParamInfo<QuitCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------------------ fullscreen

// Xvfb cannot switch to the game's size, so fullscreen gives a window of the
// whole 1280 x 1024 screen: the game's frame fills it scaled by 1.6, centred
// between black bars, and the mouse still hits what is drawn under it.
TEST_F(ZarkovaneE2E, FullscreenScalesTheWholeFrameToTheScreenAndClicksFollow) {
    ASSERT_TRUE(start_game({"--fullscreen"}));
    const Fit& fit = FULLSCREEN_FIT;
    Image intro;
    ASSERT_TRUE(wait_for(
        "the screen-sized window with the ship at the bottom centre",
        [&](const Image& image) {
            return image.width() == XSession::SCREEN_WIDTH && image.height() == XSession::SCREEN_HEIGHT &&
                   image.at(fit.x(SHIP_START_CENTER), fit.y(SHIP_ROW)) == GREEN_RGB;
        },
        &intro));
    const std::optional<int> ship = ship_center(intro, fit.y(SHIP_ROW), 45);
    ASSERT_TRUE(ship.has_value());
    EXPECT_NEAR(*ship, XSession::SCREEN_WIDTH / 2, 2) << "the ship in the middle of the screen";
    // The bars are black; between them the star field reaches both sides.
    EXPECT_EQ(count_other_than(intro, 0, 0, XSession::SCREEN_WIDTH, fit.top, BLACK_RGB), 0);
    EXPECT_EQ(count_other_than(intro, 0, XSession::SCREEN_HEIGHT - fit.top, XSession::SCREEN_WIDTH, fit.top,
                               BLACK_RGB),
              0);
    EXPECT_GT(count_other_than(intro, 0, fit.top, 160, 800, BLACK_RGB), 0) << "stars on the left";
    EXPECT_GT(count_other_than(intro, XSession::SCREEN_WIDTH - 160, fit.top, 160, 800, BLACK_RGB), 0)
        << "stars on the right";

    // The game is lost by doing nothing; the game-over box is scaled, the
    // bars still black, and a click on "[Q] Quit" where it shows quits.
    Image over;
    ASSERT_TRUE(wait_for(
        "the scaled game-over screen",
        [&](const Image& image) { return shows_game_over(image, 0, fit); }, &over, LOST_GAME_BOUND));
    EXPECT_EQ(count_other_than(over, 0, 0, XSession::SCREEN_WIDTH, fit.top, BLACK_RGB), 0);
    x().click(window_, fit.x(QUIT_X), fit.y(QUIT_Y));
    EXPECT_TRUE(exits_cleanly());
}

// ------------------------------------------------------------------ the window's icon

// The window manager gets the game's own icon, exactly the picture of
// assets/images/icon.png.
TEST_F(ZarkovaneE2E, TheWindowShowsTheGamesIcon) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));
    const std::optional<Icon> icon = x().net_wm_icon(window_);
    ASSERT_TRUE(icon.has_value()) << "the window has no _NET_WM_ICON";

    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    const Surface loaded(IMG_Load((REPOSITORY + "/assets/images/icon.png").c_str()), SDL_FreeSurface);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    const Surface picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    ASSERT_EQ(icon->width, picture->w);
    ASSERT_EQ(icon->height, picture->h);
    int differing = 0;
    int opaque = 0;
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            const Uint32 expected = static_cast<const Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
            const std::uint32_t shown = icon->argb[static_cast<size_t>(y * picture->w + x)];
            differing += shown != expected ? 1 : 0;
            opaque += shown >> 24 == 0xFF ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(opaque, icon->width * icon->height / 2) << "a picture, not an empty square";
    EXPECT_TRUE(quits_with_q());
}

// ------------------------------------------------------------------ closed streams

struct ClosedStreamCase {
    const char* name;
    int descriptor;
};

void PrintTo(const ClosedStreamCase& closed, std::ostream* out) { *out << closed.name; }

class ClosedStream : public ZarkovaneE2E, public ::testing::WithParamInterface<ClosedStreamCase> {};

// Started with one of its standard streams closed, as some launchers start
// programs, the game finds /dev/null there, so that nothing it opens (the X
// connection first of all) takes the descriptor, and plays and quits as ever.
TEST_P(ClosedStream, TheGameFindsDevNullThereAndPlaysAsEver) {
    const int closed = GetParam().descriptor;
    ASSERT_TRUE(start_game({}, REPOSITORY, {}, {}, closed));
    const std::string link = "/proc/" + std::to_string(game_->pid()) + "/fd/" + std::to_string(closed);
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), "/dev/null") << error.message();

    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));
    ASSERT_TRUE(steer_ship("Left", "the ship moved left", [](int middle) { return middle <= 300; }));
    ASSERT_TRUE(wait_for("Score: 0 and Lives: 3", [&](const Image& image) { return shows_score_line(image, 0, 3); }));
    EXPECT_TRUE(quits_with_q());
    EXPECT_EQ(game_->standard_output(), closed == 1 ? "" : "Successfully loaded assets/fonts/arial.ttf\n");
}

INSTANTIATE_TEST_SUITE_P(
    StartedWithout, ClosedStream,
    ::testing::Values(ClosedStreamCase{"StandardInput", 0}, ClosedStreamCase{"StandardOutput", 1},
                      ClosedStreamCase{"StandardError", 2}),
    [](const ::testing::TestParamInfo<ClosedStreamCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------------------ intro and play

TEST_F(ZarkovaneE2E, IntroShowsGetReadyTheShipAndTheStarField) {
    ASSERT_TRUE(start_game({}));
    Image intro;
    ASSERT_TRUE(wait_for("GET READY! centred at row 300", [&](const Image& image) { return shows_get_ready(image); },
                         &intro));

    // The ship, pure green, at its start place and nowhere else.
    EXPECT_EQ(intro.at(SHIP_START_CENTER, SHIP_ROW), GREEN_RGB);
    const std::optional<int> center = ship_center(intro, SHIP_ROW);
    ASSERT_TRUE(center.has_value());
    EXPECT_NEAR(*center, SHIP_START_CENTER, 1);
    const int ship_pixels = count_color(intro, 375, 550, 50, 30, GREEN_RGB);
    EXPECT_GT(ship_pixels, 600);
    EXPECT_EQ(count_color(intro, 0, 0, 800, 600, GREEN_RGB), ship_pixels);

    // Behind it, the star field exactly as the picture has it.
    EXPECT_TRUE(shows_intro_sky(intro));
    EXPECT_TRUE(quits_with_q());
    EXPECT_NE(game_->standard_output().find("Successfully loaded assets/fonts/arial.ttf\n"), std::string::npos)
        << game_->output_report();
}

// A white 5 x 15 bullet straight above the ship's gun (the bullet leaves at
// the ship's x + 23, the ship's middle is at x + 24 or so).
bool shows_player_bullet(const Image& image) {
    const std::optional<int> ship = ship_center(image, SHIP_ROW);
    if (!ship) {
        return false;
    }
    for (int left = *ship - 4; left <= *ship; ++left) {
        for (int top = 0; top + 15 <= 545; ++top) {
            if (count_color(image, left, top, 5, 15, WHITE_RGB) == 75) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ZarkovaneE2E, PlayMovesTheShipAndFiresAtTheFirstWave) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    // The arrows move the ship, during the intro too.
    ASSERT_TRUE(steer_ship("Left", "the ship moved left", [](int middle) { return middle <= 250; }));
    ASSERT_TRUE(steer_ship("Right", "the ship moved right", [](int middle) { return middle >= 450; }));

    // The intro ends: the score line replaces "GET READY!".
    Image playing;
    ASSERT_TRUE(wait_for("Score: 0 and Lives: 3", [&](const Image& image) { return shows_score_line(image, 0, 3); },
                         &playing));
    EXPECT_FALSE(shows_get_ready(playing));

    // The first wave flies in from above the top edge, in its grid.
    EnemyPixels entering;
    ASSERT_TRUE(wait_for("enemies entering at the top", [&](const Image& image) {
        entering = enemy_pixels(image, 0, 540);
        return entering.count > 200;
    }));
    EXPECT_LT(entering.bottom_row, 100);
    EXPECT_LE(entering.max_x, 670);

    // Under the first column, Space fires white bullets from the ship's gun;
    // once the top row has landed they destroy enemies and score.
    ASSERT_TRUE(steer_ship("Left", "the ship under the first column", [](int middle) { return middle <= 100; }));
    x().key_down("space");
    ASSERT_TRUE(wait_for("a bullet above the ship", shows_player_bullet));
    std::vector<TextMask> scores;
    for (int score = 10; score <= 300; score += 10) {
        scores.push_back(large_.render("Score: " + std::to_string(score)));
    }
    Image scored;
    ASSERT_TRUE(wait_for(
        "a score above 0",
        [&](const Image& image) {
            for (const TextMask& mask : scores) {
                if (shows_text(image, mask, 10, 10, WHITE_RGB)) {
                    return shows_player_bullet(image);
                }
            }
            return false;
        },
        &scored));
    screenshot(scored, "play");
    x().key_up("space");
    EXPECT_TRUE(quits_with_q());
}

TEST_F(ZarkovaneE2E, FormationSweepsRightAndStepsDown) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("Score: 0 and Lives: 3", [&](const Image& image) { return shows_score_line(image, 0, 3); }));

    // At the left edge, out of the formation's line of fire, the ship waits
    // while the rows land and the formation sweeps right, then steps down.
    ASSERT_TRUE(steer_ship("Left", "the ship at the left edge", [](int middle) { return middle <= 25; }));
    EnemyPixels swept;
    ASSERT_TRUE(wait_for("the formation swept right", [&](const Image& image) {
        swept = enemy_pixels(image, 0, 540);
        return swept.max_x >= 740;
    }));
    EXPECT_LE(swept.top_row, 56) << "the top row where it landed";
    EXPECT_GE(swept.bottom_row, 180) << "more rows flown in";
    ASSERT_TRUE(wait_for("the formation stepped down", [&](const Image& image) {
        const EnemyPixels now = enemy_pixels(image, 0, 540);
        return now.top_row >= 66;
    }));
    EXPECT_TRUE(quits_with_q());
}

// ------------------------------------------------------------------ pausing

TEST_F(ZarkovaneE2E, EscapeOpensTheSettingsPanelAndPausesTheGame) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    // Opened during the intro, the panel holds the intro where it was.
    x().tap_key("Escape");
    ASSERT_TRUE(wait_for("the settings panel", shows_settings_panel));
    x().move_pointer(window_, PANEL_EMPTY_X, PANEL_EMPTY_Y);
    Image before;
    ASSERT_TRUE(wait_for(
        "the music knob without hover",
        [](const Image& image) { return image.at(MUSIC_KNOB_X, MUSIC_TRACK_Y) == SLIDER_KNOB; }, &before));
    // More frames than the whole intro lasts (120).
    ASSERT_TRUE(draw_frames_in_panel(130));
    Image after;
    ASSERT_TRUE(wait_for(
        "the music knob without hover again",
        [](const Image& image) { return image.at(MUSIC_KNOB_X, MUSIC_TRACK_Y) == SLIDER_KNOB; }, &after));
    EXPECT_TRUE(before == after) << "the open panel looks the same after 130 frames"
                                 << keep_failure_capture(before, "panel before") << keep_failure_capture(after, "panel after");
    x().tap_key("Escape");
    ASSERT_TRUE(wait_for("GET READY! still shown after the panel closed",
                         [&](const Image& image) { return shows_get_ready(image); }));

    // During play, a held arrow does not move the ship while the panel is open.
    Image playing;
    ASSERT_TRUE(wait_for("the score line", [&](const Image& image) { return shows_score_line(image, 0, 3); },
                         &playing));
    const std::optional<int> ship = ship_center(playing, SHIP_ROW);
    ASSERT_TRUE(ship.has_value());
    x().tap_key("Escape");
    ASSERT_TRUE(wait_for("the settings panel during play", shows_settings_panel));
    // Held for more than a second (each frame waits 16 ms): the press moves
    // the focus once, from Apply to Close, and the server repeats no key, so
    // it goes no further, on to the effects slider and up from 35 %.
    x().key_down("Right");
    ASSERT_TRUE(draw_frames_in_panel(70));
    Image held;
    ASSERT_TRUE(wait_for("the settings panel with Right held", shows_settings_panel, &held));
    const bool moved_once = held.at(APPLY_SAMPLE_X, BUTTONS_SAMPLE_Y) == BUTTON_COLOR &&
                            held.at(CLOSE_SAMPLE_X, BUTTONS_SAMPLE_Y) == BUTTON_HIGHLIGHT &&
                            shows_text(held, small_.render("35%"), 540, 239, TEXT_COLOR);
    EXPECT_TRUE(moved_once) << "the focus on Close, the effects slider at 35 %"
                            << keep_failure_capture(held, "Right held");
    x().key_up("Right");
    x().tap_key("Escape");
    Image resumed;
    ASSERT_TRUE(wait_for("the game again", [&](const Image& image) { return shows_score_line(image, 0, 3); },
                         &resumed));
    EXPECT_EQ(ship_center(resumed, SHIP_ROW), ship) << "the ship must not have moved while paused";

    // Q is ignored while the panel is open, and quits once it is closed.
    x().tap_key("Escape");
    ASSERT_TRUE(wait_for("the settings panel once more", shows_settings_panel));
    x().key_down("q");
    ASSERT_TRUE(draw_frames_in_panel(10));
    EXPECT_TRUE(game_->running());
    x().tap_key("Escape");
    EXPECT_TRUE(exits_cleanly());
    x().key_up("q");
}

// ------------------------------------------------------------------ a lost game

TEST_F(ZarkovaneE2E, LostGameShowsGameOverAndItsSettingsAndRestarts) {
    ASSERT_TRUE(start_game({}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    // Nothing is pressed: enemy fire, or the formation stepping down onto the
    // ship, ends the game.
    const TextMask final_score = large_.render("Final Score: 0");
    const TextMask game_over = large_.render("GAME OVER");
    Image over;
    ASSERT_TRUE(wait_for(
        "the game-over screen with Restart highlighted",
        [&](const Image& image) {
            return shows_game_over(image, 0) &&
                   shows_text(image, final_score, centered_left(final_score, 400), 250, TEXT_COLOR);
        },
        &over, LOST_GAME_BOUND));
    EXPECT_TRUE(shows_text(over, game_over, centered_left(game_over, 400), 188, RED_RGB));
    // The dark layer hides the whole scene around the box; no score line.
    EXPECT_EQ(count_other_than(over, 0, 0, 800, 150, BLACK_RGB), 0);
    EXPECT_EQ(count_other_than(over, 0, 450, 800, 150, BLACK_RGB), 0);
    EXPECT_EQ(count_other_than(over, 0, 0, 165, 600, BLACK_RGB), 0);
    screenshot(over, "game_over");

    // Tab moves the highlight round the three entries.
    for (const int selected : {1, 2, 0}) {
        x().tap_key("Tab");
        ASSERT_TRUE(wait_for("entry " + std::to_string(selected) + " highlighted",
                             [&](const Image& image) { return shows_game_over(image, selected); }));
    }

    // A click on "[ESC] Settings" opens the panel.
    x().click(window_, 440, 405);
    Image panel;
    ASSERT_TRUE(wait_for(
        "the settings panel",
        [&](const Image& image) {
            const TextMask title = large_.render("SETTINGS");
            return shows_settings_panel(image) && shows_text(image, title, centered_left(title, 400), 158, BORDER_COLOR);
        },
        &panel));
    EXPECT_EQ(panel.at(240, EFFECTS_TRACK_Y), SLIDER_FILL) << "35 % filled";
    EXPECT_EQ(panel.at(400, EFFECTS_TRACK_Y), SLIDER_BG);
    EXPECT_TRUE(shows_text(panel, small_.render("35%"), 540, 239, TEXT_COLOR));

    // Dragging the effects slider 90 pixels to the right adds 30 %.
    x().move_pointer(window_, 300, EFFECTS_TRACK_Y);
    x().button_down();
    for (const int pointer_x : {320, 340, 360, 380, 390}) {
        x().move_pointer(window_, pointer_x, EFFECTS_TRACK_Y);
    }
    ASSERT_TRUE(wait_for("the effects slider at 65 %", [&](const Image& image) {
        return image.at(400, EFFECTS_TRACK_Y) == SLIDER_FILL &&
               shows_text(image, small_.render("65%"), 540, 239, TEXT_COLOR);
    }));
    x().button_up();
    x().move_pointer(window_, 560, 370);
    Image dragged;
    ASSERT_TRUE(wait_for(
        "the knob at 65 % without hover",
        [](const Image& image) { return image.at(425, EFFECTS_TRACK_Y) == SLIDER_KNOB; }, &dragged));
    EXPECT_GT(count_color(dragged, 230, EFFECTS_TRACK_Y, 300, 1, SLIDER_FILL),
              count_color(panel, 230, EFFECTS_TRACK_Y, 300, 1, SLIDER_FILL) + 80);
    screenshot(dragged, "settings");

    // Apply closes the panel; the game-over screen is back, on Settings now.
    x().click(window_, 300, 425);
    ASSERT_TRUE(wait_for("the game-over screen with Settings highlighted", [](const Image& image) {
        return shows_game_over(image, 2) && image.at(PANEL_SAMPLE_X, PANEL_SAMPLE_Y) == BLACK_RGB;
    }));

    // R restarts: a new intro, the ship back at its start place.
    x().key_down("r");
    ASSERT_TRUE(wait_for("GET READY! and the ship again", [&](const Image& image) {
        return shows_get_ready(image) && image.at(SHIP_START_CENTER, SHIP_ROW) == GREEN_RGB &&
               image.at(RESTART_X, RESTART_Y) != BUTTON_COLOR;
    }));
    x().key_up("r");
    EXPECT_TRUE(quits_with_q());
}

// ------------------------------------------------------------------ a gamepad

// The test's end of the gamepad that pad_preload.cpp plugs in inside the
// game: a FIFO of commands. Held open for reading and writing, it takes the
// commands before the game has opened it and never blocks.
class PadWire {
public:
    PadWire() {
        if (directory_.path().empty()) {
            error_ = "cannot create a temporary directory";
            return;
        }
        path_ = directory_.path() + "/pad";
        if (mkfifo(path_.c_str(), 0600) != 0 || (fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC)) < 0) {
            error_ = path_ + ": " + std::strerror(errno);
        }
    }
    ~PadWire() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    PadWire(const PadWire&) = delete;
    PadWire& operator=(const PadWire&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    std::string environment() const { return "ZARKOVANE_TEST_PAD_FIFO=" + path_; }

    void button(SDL_GameControllerButton button, bool down) {
        send("button " + std::to_string(button) + (down ? " 1" : " 0"));
    }
    void tap(SDL_GameControllerButton button) {
        this->button(button, true);
        this->button(button, false);
    }
    void stick_x(Sint16 value) { send("axis " + std::to_string(SDL_CONTROLLER_AXIS_LEFTX) + " " + std::to_string(value)); }

private:
    void send(const std::string& command) {
        const std::string line = command + "\n";
        EXPECT_EQ(write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size())) << std::strerror(errno);
    }

    TempDir directory_;
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

// No controller can be plugged into this machine, so the pad is SDL's virtual
// one, attached inside the unchanged game by a preloaded test library once
// the game has started its controller support.
TEST_F(ZarkovaneE2E, PlayedWithAGamepadFromTheIntroToQuit) {
    PadWire pad;
    ASSERT_TRUE(pad.ok()) << pad.error();
    ASSERT_TRUE(start_game({}, REPOSITORY, {ZARKOVANE_PAD_PRELOAD}, {pad.environment()}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    // The stick and the D-pad steer the ship, during the intro too.
    auto ship_at = [](const std::function<bool(int)>& arrived) {
        return [arrived](const Image& image) {
            const std::optional<int> middle = ship_center(image, SHIP_ROW);
            return middle && arrived(*middle);
        };
    };
    pad.stick_x(-32768);
    ASSERT_TRUE(wait_for("the ship steered left by the stick", ship_at([](int middle) { return middle <= 250; })));
    pad.stick_x(0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    ASSERT_TRUE(wait_for("the ship steered right by the D-pad", ship_at([](int middle) { return middle >= 450; })));
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);

    // Once the intro is over, A held fires.
    ASSERT_TRUE(wait_for("Score: 0 and Lives: 3", [&](const Image& image) { return shows_score_line(image, 0, 3); }));
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(wait_for("a bullet above the ship", shows_player_bullet));
    pad.button(SDL_CONTROLLER_BUTTON_A, false);

    // Start opens the panel on Apply; the D-pad goes up to the effects
    // slider and steps it, then down to Apply, which A presses.
    pad.tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(wait_for("the settings panel", shows_settings_panel));
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(wait_for("the effects slider at 40 %", [&](const Image& image) {
        return shows_settings_panel(image) && shows_text(image, small_.render("40%"), 540, 239, TEXT_COLOR);
    }));
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(wait_for("the game again, the panel gone", [](const Image& image) {
        return !shows_settings_panel(image) && ship_center(image, SHIP_ROW).has_value();
    }));

    // Back quits, as Q does; the pad has added nothing to the console.
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_TRUE(exits_cleanly());
    EXPECT_EQ(game_->standard_output(), "Successfully loaded assets/fonts/arial.ttf\n");
    EXPECT_EQ(game_->standard_error().find("pad preload"), std::string::npos) << game_->output_report();
}

// ------------------------------------------------------------------ no assets

TEST_F(ZarkovaneE2E, WithoutAssetsWarnsAndPlaysSilentlyOnBlackWithoutText) {
    TempDir empty;
    ASSERT_FALSE(empty.path().empty());
    ASSERT_TRUE(start_game({}, empty.path()));

    Image intro;
    ASSERT_TRUE(wait_for("the ship", [](const Image& image) { return image.at(400, SHIP_ROW) == GREEN_RGB; }, &intro));
    const int ship_pixels = count_color(intro, 375, 550, 50, 30, GREEN_RGB);
    EXPECT_GT(ship_pixels, 600);
    EXPECT_EQ(count_other_than(intro, 0, 0, 800, 600, BLACK_RGB), ship_pixels) << "black but for the ship";

    // The waves come: the game runs, and still no text is drawn anywhere
    // (rows near the ship are left out: a hit would flash white there).
    Image playing;
    ASSERT_TRUE(wait_for(
        "enemies", [](const Image& image) { return enemy_pixels(image, 0, 500).count > 500; }, &playing));
    int foreign = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 800; ++x) {
            const Rgb seen = playing.at(x, y);
            foreign += seen != BLACK_RGB && !is_enemy_color(seen) ? 1 : 0;
        }
    }
    EXPECT_EQ(foreign, 0) << "pixels that are neither black nor an enemy's";

    EXPECT_TRUE(quits_with_q());

    const char* const expected[] = {
        "Warning: Could not load bullet sound: ",
        "Warning: Could not load explosion sound: ",
        "Warning: Could not load player explosion sound: ",
        "Warning: Could not load background image: ",
        "Warning: Could not load assets/fonts/arial.ttf: ",
        "Warning: Could not load default font: ",
    };
    std::istringstream output(game_->standard_output());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    // The six start-up warnings in their order, each with the library's reason.
    ASSERT_GE(lines.size(), std::size(expected)) << game_->output_report();
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << "line " << i << ": " << lines[i];
        EXPECT_GT(lines[i].size(), std::string(expected[i]).size()) << "the library's reason follows";
    }
    // After the intro, the score and the lives text each warn in every frame.
    const size_t text_warnings = lines.size() - std::size(expected);
    EXPECT_GE(text_warnings, 2u);
    EXPECT_EQ(text_warnings % 2, 0u);
    for (size_t i = std::size(expected); i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "Warning: Font is null, cannot render text") << "line " << i;
    }
}

}  // namespace
