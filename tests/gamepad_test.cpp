// Playing with a gamepad: SDL's virtual joystick plugged into a real headless
// Game. The pad gives the keyboard's commands, in the same steps, and the
// keyboard and mouse go on exactly as before beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "harness.h"
#include "input/controls.h"
#include "virtual_pad.h"

using namespace test_support;

namespace {

constexpr Sint16 STICK_MIN = -32768;
constexpr Sint16 STICK_MAX = 32767;
constexpr float START_X = 375.0f;  // the ship's place in a new 800 x 600 game

// Closes the window from inside the game's loop once SDL has read the pad
// `updates` times: the end of a loop that the test expects to stop sooner by
// itself, or the end of one it expects to go on.
void close_window_after(VirtualPad& pad, int updates) {
    pad.on_every_update([updates, count = 0]() mutable {
        if (++count == updates) {
            push_quit();
        }
    });
}

class GamepadTest : public DispatchTest {
protected:
    void TearDown() override {
        pads.clear();  // before the game takes SDL down with it
        DispatchTest::TearDown();
    }

    VirtualPad& plug_in() {
        pads.push_back(std::make_unique<VirtualPad>());
        return *pads.back();
    }

    // A pad plugged in and opened by the game.
    VirtualPad& plug_in_and_open() {
        VirtualPad& pad = plug_in();
        dispatch();
        EXPECT_NE(SDL_GameControllerFromInstanceID(pad.id()), nullptr);
        return pad;
    }

    void tap(VirtualPad& pad, SDL_GameControllerButton button) {
        pad.press(button);
        dispatch();
        pad.release(button);
        dispatch();
    }

    void push_stick(VirtualPad& pad, SDL_GameControllerAxis axis, Sint16 value) {
        pad.set_axis(axis, value);
        dispatch();
    }

    // A game under way: the intro over, panel closed, nothing firing.
    void play() {
        game->lives = 3;
        game->intro_timer = game->intro_duration;
        game->settings.show_settings = false;
        game->shooting = false;
        game->shoot_cooldown = 0;
    }

    std::vector<std::unique_ptr<VirtualPad>> pads;
};

// ---------------------------------------------------------------------------
// Plugging in and out.

TEST_F(GamepadTest, PluggedInAndOutDuringPlayItsHandleIsOpenedAndClosed) {
    CapturedOutput out(1);
    CapturedOutput err(2);
    play();

    VirtualPad& first = plug_in();
    EXPECT_EQ(game->gamepads.count(), 0u) << "opened when the game reads the announcement";
    dispatch();
    EXPECT_EQ(game->gamepads.count(), 1u);
    EXPECT_NE(SDL_GameControllerFromInstanceID(first.id()), nullptr);

    VirtualPad& second = plug_in();
    dispatch();
    EXPECT_EQ(game->gamepads.count(), 2u);

    // An announcement read twice opens nothing more.
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = second.device_index();
    ASSERT_EQ(SDL_PushEvent(&again), 1) << SDL_GetError();
    dispatch();
    EXPECT_EQ(game->gamepads.count(), 2u);

    first.unplug();
    EXPECT_NE(SDL_GameControllerFromInstanceID(first.id()), nullptr) << "still open until the game reads it";
    dispatch();
    EXPECT_EQ(game->gamepads.count(), 1u);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(first.id()), nullptr);

    // The other one plays on.
    tap(second, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(game->settings.show_settings);

    second.unplug();
    dispatch();
    EXPECT_EQ(game->gamepads.count(), 0u);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(second.id()), nullptr);

    EXPECT_EQ(out.text(), "") << "plugging in and out is not worth a console line";
    EXPECT_EQ(err.text(), "");
}

TEST_F(GamepadTest, PulledOutWhileHeldItLetsGoOfTheFireAndTheShip) {
    play();
    VirtualPad& pad = plug_in_and_open();
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, STICK_MIN);
    dispatch();
    ASSERT_TRUE(game->shooting);
    game->update();
    ASSERT_EQ(game->player.x, START_X - PLAYER_SPEED);

    pad.unplug();
    dispatch();
    EXPECT_FALSE(game->shooting);
    EXPECT_EQ(game->shoot_cooldown, 0);
    EXPECT_EQ(game->gamepads.count(), 0u);
    game->update();
    EXPECT_EQ(game->player.x, START_X - PLAYER_SPEED);
}

TEST_F(GamepadTest, StopClosesEveryHandleAndAgainDoesNothing) {
    // The test keeps SDL's joystick support up for its own pads, so that what
    // the game closes can still be asked about afterwards.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    VirtualPad& first = plug_in_and_open();
    VirtualPad& second = plug_in_and_open();
    ASSERT_EQ(game->gamepads.count(), 2u);

    game->gamepads.stop();
    EXPECT_EQ(game->gamepads.count(), 0u);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(first.id()), nullptr);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(second.id()), nullptr);
    game->gamepads.stop();
    EXPECT_EQ(game->gamepads.count(), 0u);

    // Nothing is read from a pad any more; the game's own shutdown stops again.
    play();
    first.press(SDL_CONTROLLER_BUTTON_A);
    dispatch();
    EXPECT_FALSE(game->shooting);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Without a controller, and with one plugged in before the game starts, the
// console says exactly what it always said, in the same order.
TEST(GamepadStartupTest, AControllerChangesNothingOnTheConsole) {
    struct Case {
        WorkingDirectory::Assets assets;
        bool pad;
    };
    std::string seen[2][2];
    for (const Case c : {Case{WorkingDirectory::Assets::all, false}, Case{WorkingDirectory::Assets::all, true},
                         Case{WorkingDirectory::Assets::none, false}, Case{WorkingDirectory::Assets::none, true}}) {
        const bool all_assets = c.assets == WorkingDirectory::Assets::all;
        SCOPED_TRACE(std::string(all_assets ? "all assets" : "no assets") + (c.pad ? ", a pad" : ", no pad"));
        reset_globals();
        release_all_keys();
        WorkingDirectory directory(c.assets);
        std::unique_ptr<VirtualPad> pad;
        if (c.pad) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
            pad = std::make_unique<VirtualPad>();
            ASSERT_TRUE(pad->plugged_in());
            pad->press(SDL_CONTROLLER_BUTTON_BACK);  // quits once held for a second's passes
            close_window_after(*pad, PAD_QUIT_HOLD_PASSES + 50);
        }
        CapturedOutput out(1);
        CapturedOutput err(2);
        auto game = std::make_unique<Game>();
        if (!c.pad) {
            hold_key(SDL_SCANCODE_Q);
        }
        game->run();
        EXPECT_EQ(game->intro_timer, c.pad ? PAD_QUIT_HOLD_PASSES : 1) << "passes of the loop";
        if (c.pad) {
            EXPECT_NE(SDL_GameControllerFromInstanceID(pad->id()), nullptr) << "opened in the first pass";
        }
        pad.reset();
        game.reset();
        release_all_keys();
        seen[all_assets][c.pad] = out.text();
        EXPECT_EQ(err.text(), "");
    }
    EXPECT_EQ(seen[1][0], "Successfully loaded assets/fonts/arial.ttf\n");
    EXPECT_EQ(seen[1][1], seen[1][0]);
    const char* const warnings[] = {
        "Warning: Could not load bullet sound: ",          "Warning: Could not load explosion sound: ",
        "Warning: Could not load player explosion sound: ", "Warning: Could not load background image: ",
        "Warning: Could not load assets/fonts/arial.ttf: ", "Warning: Could not load default font: ",
    };
    std::istringstream lines(seen[0][0]);
    std::string line;
    for (const char* warning : warnings) {
        ASSERT_TRUE(std::getline(lines, line)) << seen[0][0];
        EXPECT_EQ(line.rfind(warning, 0), 0u) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << seen[0][0];
    EXPECT_EQ(seen[0][1], seen[0][0]);
}

// ---------------------------------------------------------------------------
// Every button and stick push acts as its key, wherever the game is.

struct PadInput {
    const char* name;
    SDL_Keycode key;  // the key it must act as
    bool stick;
    int control;  // an SDL_GameControllerButton, or an SDL_GameControllerAxis
    Sint16 pushed;
};

const PadInput PAD_INPUTS[] = {
    {"A", SDLK_RETURN, false, SDL_CONTROLLER_BUTTON_A, 0},
    {"Start", SDLK_ESCAPE, false, SDL_CONTROLLER_BUTTON_START, 0},
    {"Back", SDLK_q, false, SDL_CONTROLLER_BUTTON_BACK, 0},
    {"D-pad up", SDLK_UP, false, SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
    {"D-pad down", SDLK_DOWN, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
    {"D-pad left", SDLK_LEFT, false, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0},
    {"D-pad right", SDLK_RIGHT, false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0},
    {"stick up", SDLK_UP, true, SDL_CONTROLLER_AXIS_LEFTY, STICK_MIN},
    {"stick down", SDLK_DOWN, true, SDL_CONTROLLER_AXIS_LEFTY, STICK_MAX},
    {"stick left", SDLK_LEFT, true, SDL_CONTROLLER_AXIS_LEFTX, STICK_MIN},
    {"stick right", SDLK_RIGHT, true, SDL_CONTROLLER_AXIS_LEFTX, STICK_MAX},
};

void act(VirtualPad& pad, const PadInput& input, bool down) {
    if (input.stick) {
        pad.set_axis(static_cast<SDL_GameControllerAxis>(input.control), down ? input.pushed : 0);
    } else {
        pad.set_button(static_cast<SDL_GameControllerButton>(input.control), down);
    }
}

struct Place {
    const char* name;
    int lives;
    bool panel;
    int focus;
    int selection;
};

const Place PLACES[] = {
    {"play", 3, false, FOCUS_APPLY, GAME_OVER_RESTART},
    {"panel on the effects slider", 3, true, FOCUS_SFX_SLIDER, GAME_OVER_RESTART},
    {"panel on the music slider", 3, true, FOCUS_MUSIC_SLIDER, GAME_OVER_RESTART},
    {"panel on Apply", 3, true, FOCUS_APPLY, GAME_OVER_RESTART},
    {"panel on Close", 3, true, FOCUS_CLOSE, GAME_OVER_RESTART},
    {"panel on the switch", 3, true, FOCUS_FULLSCREEN, GAME_OVER_RESTART},
    {"game over on Restart", 0, false, FOCUS_APPLY, GAME_OVER_RESTART},
    {"game over on Quit", 0, false, FOCUS_APPLY, GAME_OVER_QUIT},
    {"game over on Settings", 0, false, FOCUS_APPLY, GAME_OVER_SETTINGS},
    {"game over, panel on Apply", 0, true, FOCUS_APPLY, GAME_OVER_SETTINGS},
    {"game over, panel on Close", 0, true, FOCUS_CLOSE, GAME_OVER_SETTINGS},
};

TEST_F(GamepadTest, EachButtonAndStickPushActsAsItsKeyEverywhere) {
    VirtualPad& pad = plug_in_and_open();
    auto go_to = [&](const Place& place) {
        fresh_settings();
        game->settings.show_settings = place.panel;
        game->settings.selected_option = place.focus;
        game->settings.game_over_selection = place.selection;
        game->lives = place.lives;
        game->score = 120;
        game->intro_timer = 120;
        game->running = true;
        game->shooting = false;
        game->shoot_cooldown = 0;
    };
    int changed = 0;
    for (const Place& place : PLACES) {
        for (const PadInput& input : PAD_INPUTS) {
            SCOPED_TRACE(std::string(input.name) + " in " + place.name);
            go_to(place);
            const DispatchState before = dispatch_state(*game);
            push_key(input.key);
            dispatch();
            const DispatchState key_pressed = dispatch_state(*game);
            push_key(input.key, false);
            dispatch();
            const DispatchState key_released = dispatch_state(*game);

            go_to(place);
            act(pad, input, true);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), key_pressed);
            act(pad, input, false);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), key_released);
            changed += key_pressed != before ? 1 : 0;
        }
    }
    EXPECT_GE(changed, 40) << "most inputs do something somewhere";
}

TEST_F(GamepadTest, AOnRestartStartsANewGameAndFiresOnceTheIntroIsOver) {
    VirtualPad& pad = plug_in_and_open();
    lose();
    game->settings.game_over_selection = GAME_OVER_RESTART;
    pad.press(SDL_CONTROLLER_BUTTON_A);
    dispatch();
    EXPECT_TRUE(restarted());
    EXPECT_TRUE(game->shooting) << "A is the fire button too, as Return is a fire key";

    for (int frame = 0; frame < 120 + 3; ++frame) {
        game->update();
    }
    EXPECT_TRUE(game->player_bullets.empty());
    game->update();
    EXPECT_EQ(game->player_bullets.size(), 1u) << "the 4th play frame of holding fires";

    pad.release(SDL_CONTROLLER_BUTTON_A);
    dispatch();
    EXPECT_FALSE(game->shooting);
    EXPECT_EQ(game->shoot_cooldown, 0);
}

TEST_F(GamepadTest, QuitAndSettingsEntriesAreReachedWithTheDpad) {
    VirtualPad& pad = plug_in_and_open();
    lose();
    game->settings.game_over_selection = GAME_OVER_RESTART;
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_QUIT);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
    tap(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(game->settings.show_settings);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_RESTART);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS) << "Left wraps";
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(game->running) << "A on Quit";
    EXPECT_EQ(game->lives, 0);
}

TEST_F(GamepadTest, TheDpadChangesAPanelSliderAndAApplies) {
    VirtualPad& pad = plug_in_and_open();
    play();
    tap(pad, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(game->settings.show_settings);
    ASSERT_EQ(game->settings.selected_option, FOCUS_APPLY);

    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(game->settings.selected_option, FOCUS_SFX_SLIDER);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game->settings.sfx_percent, 40);
    EXPECT_EQ(game->settings.sfx_volume, 51);
    EXPECT_EQ(Mix_VolumeChunk(game->shoot_sound, -1), 44) << "not applied yet";
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->settings.music_percent, 45);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);

    pad.press(SDL_CONTROLLER_BUTTON_A);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_EQ(Mix_VolumeChunk(game->shoot_sound, -1), 51);
    EXPECT_EQ(Mix_Volume(-1, -1), 51);
    EXPECT_EQ(Mix_VolumeMusic(-1), 57);
    EXPECT_TRUE(game->shooting) << "as Return on Apply does during play";
    pad.release(SDL_CONTROLLER_BUTTON_A);
    dispatch();
    EXPECT_FALSE(game->shooting);
}

// A quarter of the stick's travel is the dead zone; a push past it is one
// step, however long it is held and however it wavers out there.
TEST_F(GamepadTest, TheStickStepsOncePerPushPastAQuarterOfItsTravel) {
    VirtualPad& pad = plug_in_and_open();
    play();
    game->settings.show_settings = true;
    game->settings.selected_option = FOCUS_SFX_SLIDER;
    struct Step {
        SDL_GameControllerAxis axis;
        Sint16 value;
        int sfx_percent;
        int focus;
    };
    const SDL_GameControllerAxis X = SDL_CONTROLLER_AXIS_LEFTX;
    const SDL_GameControllerAxis Y = SDL_CONTROLLER_AXIS_LEFTY;
    constexpr int SFX = FOCUS_SFX_SLIDER;
    constexpr int MUSIC = FOCUS_MUSIC_SLIDER;
    const Step steps[] = {
        {X, 8192, 35, SFX},       // at the edge of the dead zone: nothing
        {X, 8193, 40, SFX},       // past it: one step right
        {X, STICK_MAX, 40, SFX},  // further out, the same push
        {X, 9000, 40, SFX},
        {X, 8192, 40, SFX},       // back in the dead zone
        {X, 20000, 45, SFX},      // a new push
        {X, STICK_MIN, 40, SFX},  // straight across: a push the other way
        {X, -8192, 40, SFX},
        {X, -8193, 35, SFX},
        {X, 0, 35, SFX},
        {Y, 8193, 35, MUSIC},  // down moves the focus
        {Y, STICK_MAX, 35, MUSIC},
        {Y, 0, 35, MUSIC},
        {Y, STICK_MAX, 35, FOCUS_APPLY},
        {Y, -8193, 35, MUSIC},  // and up
    };
    for (const Step& step : steps) {
        push_stick(pad, step.axis, step.value);
        EXPECT_EQ(game->settings.sfx_percent, step.sfx_percent) << "axis " << step.axis << " at " << step.value;
        EXPECT_EQ(game->settings.selected_option, step.focus) << "axis " << step.axis << " at " << step.value;
    }
    // The right stick is not the left one.
    push_stick(pad, SDL_CONTROLLER_AXIS_RIGHTY, STICK_MAX);
    EXPECT_EQ(game->settings.selected_option, FOCUS_MUSIC_SLIDER);
}

// ---------------------------------------------------------------------------
// Held: the ship's directions, the fire, and Back.

TEST_F(GamepadTest, DpadAndStickMoveTheShipAsTheArrowsDoInTheSameStep) {
    VirtualPad& pad = plug_in_and_open();
    struct Case {
        const char* name;
        SDL_Scancode arrow;  // SDL_SCANCODE_UNKNOWN: none held
        SDL_GameControllerButton dpad;  // SDL_CONTROLLER_BUTTON_INVALID: none held
        Sint16 stick_x;
        float moved;
    };
    const Case cases[] = {
        {"D-pad left", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, -PLAYER_SPEED},
        {"D-pad right", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, PLAYER_SPEED},
        {"stick full left", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_INVALID, STICK_MIN, -PLAYER_SPEED},
        {"stick just past the dead zone", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_INVALID, 8193, PLAYER_SPEED},
        {"stick at the dead zone's edge", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_INVALID, -8192, 0.0f},
        {"arrow and D-pad both left: one step", SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0,
         -PLAYER_SPEED},
        {"arrow, D-pad and stick right: one step", SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, STICK_MAX,
         PLAYER_SPEED},
        {"arrow left, stick right: both", SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_INVALID, STICK_MAX, 0.0f},
    };
    for (const bool intro : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (intro ? " in the intro" : " in play"));
            play();
            game->intro_timer = intro ? 0 : game->intro_duration;
            game->player.x = START_X;
            if (c.arrow != SDL_SCANCODE_UNKNOWN) {
                hold_key(c.arrow);
            }
            if (c.dpad != SDL_CONTROLLER_BUTTON_INVALID) {
                pad.press(c.dpad);
            }
            pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick_x);
            dispatch();
            game->update();
            EXPECT_EQ(game->player.x, START_X + c.moved);

            release_all_keys();
            if (c.dpad != SDL_CONTROLLER_BUTTON_INVALID) {
                pad.release(c.dpad);
            }
            pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
            dispatch();
            game->update();
            EXPECT_EQ(game->player.x, START_X + c.moved) << "let go, the ship stays";
        }
    }
}

// Fire held on either device counts: letting go on one does not stop what
// the other still holds. The keyboard alone keeps its rule that any fire-key
// release stops the fire.
TEST_F(GamepadTest, FireHeldOnTheKeyboardOrAPadKeepsFiring) {
    VirtualPad& first = plug_in_and_open();
    VirtualPad& second = plug_in_and_open();
    enum Kind { key_down, key_up, a_down, a_up };
    struct Step {
        Kind kind;
        SDL_Keycode key;  // for key_down and key_up
        int pad;          // for a_down and a_up: 0 or 1
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool shooting;  // after the last step, which finds a cooldown of 2
    };
    const Case cases[] = {
        {"A alone, let go", {{a_down, 0, 0}, {a_up, 0, 0}}, false},
        {"A held, Space let go", {{a_down, 0, 0}, {key_down, SDLK_SPACE, 0}, {key_up, SDLK_SPACE, 0}}, true},
        {"Return held, A let go", {{key_down, SDLK_RETURN, 0}, {a_down, 0, 0}, {a_up, 0, 0}}, true},
        {"Right Ctrl held, A let go", {{a_down, 0, 0}, {key_down, SDLK_RCTRL, 0}, {a_up, 0, 0}}, true},
        {"two fire keys, one let go, pads idle",
         {{key_down, SDLK_SPACE, 0}, {key_down, SDLK_LCTRL, 0}, {key_up, SDLK_SPACE, 0}},
         false},
        {"A on both pads, one let go", {{a_down, 0, 0}, {a_down, 0, 1}, {a_up, 0, 1}}, true},
        {"A and Space, both let go", {{a_down, 0, 0}, {key_down, SDLK_SPACE, 0}, {a_up, 0, 0}, {key_up, SDLK_SPACE, 0}},
         false},
    };
    VirtualPad* pad_of[2] = {&first, &second};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (i + 1 == c.steps.size()) {
                game->shoot_cooldown = 2;
            }
            switch (step.kind) {
                case key_down:
                case key_up:
                    hold_key(SDL_GetScancodeFromKey(step.key), step.kind == key_down);
                    push_key(step.key, step.kind == key_down);
                    break;
                case a_down:
                case a_up:
                    pad_of[step.pad]->set_button(SDL_CONTROLLER_BUTTON_A, step.kind == a_down);
                    break;
            }
            dispatch();
            if (i + 1 < c.steps.size()) {
                EXPECT_TRUE(game->shooting) << "after step " << i;
            }
        }
        EXPECT_EQ(game->shooting, c.shooting);
        EXPECT_EQ(game->shoot_cooldown, c.shooting ? 2 : 0) << "a fire that goes on keeps its pace";

        release_all_keys();
        first.release(SDL_CONTROLLER_BUTTON_A);
        second.release(SDL_CONTROLLER_BUTTON_A);
        dispatch();
    }
}

// Back quits only once held for a second, counted as 60 passes of the main
// loop in a row: shorter presses do nothing, and each starts the count anew.
// Q on the keyboard still quits in the pass it is held.
TEST_F(GamepadTest, BackQuitsOnlyOnceHeldForASecond) {
    VirtualPad& pad = plug_in_and_open();
    play();
    // Passes of the main loop with Back down (or up), while the game runs.
    auto passes = [&](int count, bool back_down) {
        game->running = true;
        pad.set_button(SDL_CONTROLLER_BUTTON_BACK, back_down);
        for (int i = 0; i < count && game->running; ++i) {
            game->run_frame();
        }
    };
    ASSERT_EQ(PAD_QUIT_HOLD_PASSES, 60);

    // Taps, and a press one pass short of the second, with Back let go
    // between them: the game plays on.
    for (const int held : {1, 2, 30, 59}) {
        passes(held, true);
        passes(1, false);
        EXPECT_TRUE(game->running) << "Back held for " << held << " passes";
    }

    // Held on, the 60th pass ends the loop, in play and at game over alike.
    for (const int lives : {3, 0}) {
        game->lives = lives;
        passes(59, true);
        EXPECT_TRUE(game->running) << lives << " lives";
        passes(1, true);
        EXPECT_FALSE(game->running) << lives << " lives";
        passes(1, false);  // let go
    }

    // With the panel open the game goes on however long Back is held; it
    // quits in the first pass after the panel has closed, as Q does.
    game->lives = 3;
    game->settings.show_settings = true;
    passes(100, true);
    EXPECT_TRUE(game->running);
    game->settings.show_settings = false;
    passes(1, true);
    EXPECT_FALSE(game->running);
    passes(1, false);

    // Q needs no wait.
    hold_key(SDL_SCANCODE_Q);
    passes(1, false);
    EXPECT_FALSE(game->running);
}

TEST_F(GamepadTest, ButtonsAndAxesTheGameDoesNotUseChangeNothing) {
    VirtualPad& pad = plug_in_and_open();
    const SDL_GameControllerButton unused[] = {
        SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    };
    for (const Place& place : {PLACES[0], PLACES[1], PLACES[6]}) {
        SCOPED_TRACE(place.name);
        game->lives = place.lives;
        game->settings.show_settings = place.panel;
        game->settings.selected_option = place.focus;
        game->settings.game_over_selection = place.selection;
        game->intro_timer = 120;
        const DispatchState before = dispatch_state(*game);
        for (const SDL_GameControllerButton button : unused) {
            pad.press(button);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), before) << "button " << button;
            pad.release(button);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), before) << "button " << button;
        }
        for (const SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                                  SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
            for (const Sint16 value : {STICK_MIN, STICK_MAX, Sint16{0}}) {
                push_stick(pad, axis, value);
                EXPECT_EQ(dispatch_state(*game), before) << "axis " << axis << " at " << value;
            }
        }
    }
    // Nor do they move the ship.
    play();
    game->player.x = START_X;
    pad.set_axis(SDL_CONTROLLER_AXIS_RIGHTX, STICK_MIN);
    pad.press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    dispatch();
    game->update();
    EXPECT_EQ(game->player.x, START_X);
}

// ---------------------------------------------------------------------------
// The README's controls table follows the game's own bindings.

// Whether the cell holds `phrase` as whole words ("A" is not in "Apply").
bool mentions(const std::string& cell, const std::string& phrase) {
    auto words = [](const std::string& text) {
        std::vector<std::string> result;
        std::string word;
        for (const char ch : text + " ") {
            if (std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '-') {
                word += ch;
            } else if (!word.empty()) {
                result.push_back(word);
                word.clear();
            }
        }
        return result;
    };
    const std::vector<std::string> haystack = words(cell);
    const std::vector<std::string> needle = words(phrase);
    for (size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + static_cast<std::ptrdiff_t>(start))) {
            return true;
        }
    }
    return false;
}

TEST(ReadmeTest, TheControlsTableNamesEveryPadInputBesideItsKey) {
    std::ifstream readme(ZARKOVANE_README);
    ASSERT_TRUE(readme.good()) << ZARKOVANE_README;
    struct Row {
        std::string key;
        std::string pad;
    };
    std::vector<Row> rows;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| Key | Gamepad | Effect |", 0) == 0) {
            in_table = true;
            continue;
        }
        if (in_table && line.rfind("|", 0) != 0) {
            break;
        }
        if (in_table && line.rfind("|---", 0) != 0) {
            std::vector<std::string> cells;
            std::istringstream parts(line.substr(1));
            for (std::string cell; std::getline(parts, cell, '|');) {
                cells.push_back(cell);
            }
            ASSERT_GE(cells.size(), 3u) << line;
            rows.push_back({cells[0], cells[1]});
        }
    }
    ASSERT_FALSE(rows.empty()) << "a controls table headed | Key | Gamepad | Effect |";

    auto listed = [&rows](SDL_Keycode key, const char* pad_name) {
        for (const Row& row : rows) {
            if (mentions(row.key, SDL_GetKeyName(key)) && mentions(row.pad, pad_name)) {
                return true;
            }
        }
        return false;
    };
    for (const PadButtonBinding& binding : PAD_BUTTONS) {
        EXPECT_TRUE(listed(binding.key, binding.name)) << binding.name << " beside " << SDL_GetKeyName(binding.key);
    }
    for (const PadStickBinding& binding : PAD_STICK) {
        for (const SDL_Keycode key : {binding.toward_min, binding.toward_max}) {
            EXPECT_TRUE(listed(key, binding.name)) << binding.name << " beside " << SDL_GetKeyName(key);
        }
    }
}

}  // namespace
