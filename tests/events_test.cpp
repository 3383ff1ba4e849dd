// The event dispatch on a real headless Game: events go through SDL's own
// queue and are taken by Game::handle_events, as in the running game.
//
// Coordinates are those of the 800 x 600 window unless a test says otherwise:
// the settings panel's corner is at (200, 140) and the game-over box's at
// (175, 160).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "game.h"
#include "harness.h"

using namespace test_support;

namespace {

constexpr int PX = 200;  // (800 - 400) / 2
constexpr int PY = 140;  // (600 - 320) / 2
constexpr int GX = 175;  // (800 - 450) / 2
constexpr int GY = 160;  // (600 - 280) / 2

// The mixer's defaults before anything is pushed are 128; the settings'
// defaults are 44 (effects) and 64 (music).
constexpr int DEFAULT_SFX_VOLUME = 44;
constexpr int DEFAULT_MUSIC_VOLUME = 64;

// A key event as the window system would queue it, with a scan code and a
// repeat flag of the test's choosing.
void push_raw_key(SDL_Keycode sym, SDL_Scancode scancode, bool down, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}


class EventsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
        ASSERT_EQ(Mix_VolumeMusic(-1), DEFAULT_MUSIC_VOLUME);
    }

    // Values changed in the panel but not yet applied.
    void set_sfx(int percent, int volume) {
        game->settings.sfx_percent = percent;
        game->settings.sfx_volume = volume;
    }
    void set_music(int percent, int volume) {
        game->settings.music_percent = percent;
        game->settings.music_volume = volume;
    }

    int chunk_volume() const { return Mix_VolumeChunk(game->shoot_sound, -1); }
    bool window_fullscreen() const { return (SDL_GetWindowFlags(game->window) & SDL_WINDOW_FULLSCREEN) != 0; }
};

// ---------------------------------------------------------------------------
// The order of the steps: what one step leaves, the next one sees.

TEST_F(EventsTest, AWindowCloseStillLetsTheRestOfTheQueueRun) {
    push_quit();
    push_key(SDLK_SPACE);
    push_key(SDLK_ESCAPE);
    push_key(SDLK_RIGHT);  // the panel is open now: Apply -> Close
    dispatch();
    EXPECT_FALSE(game->running);
    EXPECT_TRUE(game->shooting);
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_EQ(game->settings.selected_option, FOCUS_CLOSE);
}

TEST_F(EventsTest, ReturnOnApplyOrCloseDuringPlayClosesThePanelAndStartsFiring) {
    struct Case {
        int focus;
        bool applies;
    };
    for (const Case c : {Case{FOCUS_APPLY, true}, Case{FOCUS_CLOSE, false}}) {
        SCOPED_TRACE("focus " + std::to_string(c.focus));
        fresh_settings();
        game->shooting = false;
        set_sfx(80, 102);
        set_music(10, 12);
        open_panel(c.focus);
        push_key(SDLK_RETURN);
        dispatch();
        EXPECT_FALSE(game->settings.show_settings);
        EXPECT_TRUE(game->shooting);
        EXPECT_EQ(chunk_volume(), c.applies ? 102 : DEFAULT_SFX_VOLUME);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.applies ? 12 : DEFAULT_MUSIC_VOLUME);

        push_key(SDLK_RETURN, false);
        dispatch();
        EXPECT_FALSE(game->shooting);
    }
}

TEST_F(EventsTest, ReturnOnApplyOrCloseDuringGameOverReopensThePanelAtOnce) {
    struct Case {
        int focus;
        bool applies;
    };
    for (const Case c : {Case{FOCUS_APPLY, true}, Case{FOCUS_CLOSE, false}}) {
        SCOPED_TRACE("focus " + std::to_string(c.focus));
        fresh_settings();
        lose();
        game->settings.game_over_selection = GAME_OVER_SETTINGS;  // the only way the panel opens at game over
        open_panel(FOCUS_SFX_SLIDER);
        push_key(SDLK_RIGHT);  // effects 35 % -> 40 %
        push_key(SDLK_TAB);
        push_key(SDLK_TAB);
        if (c.focus == FOCUS_CLOSE) {
            push_key(SDLK_TAB);
        }
        push_key(SDLK_RETURN);
        dispatch();
        EXPECT_TRUE(game->settings.show_settings);
        EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
        EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);
        EXPECT_EQ(game->settings.sfx_percent, 40);
        EXPECT_EQ(game->settings.sfx_volume, 51);
        EXPECT_EQ(chunk_volume(), c.applies ? 51 : DEFAULT_SFX_VOLUME);
        EXPECT_EQ(Mix_Volume(-1, -1), c.applies ? 51 : DEFAULT_SFX_VOLUME);
        EXPECT_FALSE(game->shooting);
        EXPECT_EQ(game->lives, 0);

        // Escape closes it for good: the game-over keys ignore Escape.
        push_key(SDLK_ESCAPE);
        dispatch();
        EXPECT_FALSE(game->settings.show_settings);
        EXPECT_EQ(game->lives, 0);
    }
}

TEST_F(EventsTest, AClickThatClosesThePanelAtGameOverAlsoMeetsTheEntries) {
    // Apply accepts x 270..390, Close x 410..530, both y 400..445; the
    // Settings entry x 320..480, y 370..415.
    struct Case {
        int lives;
        int x;
        int y;
        bool reopened;
        bool applied;
    };
    const Case cases[] = {
        {0, 330, 410, true, true},  {0, 320, 400, true, true},   {0, 390, 415, true, true},
        {0, 319, 410, false, true}, {0, 330, 416, false, true},  {0, 270, 445, false, true},
        {0, 410, 400, true, false}, {0, 480, 415, true, false},  {0, 481, 410, false, false},
        {0, 450, 416, false, false}, {0, 100, 100, false, false}, {0, 700, 380, false, false},
        {3, 330, 410, false, true}, {3, 450, 410, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lives " + std::to_string(c.lives) + " at " + std::to_string(c.x) + ", " +
                     std::to_string(c.y));
        fresh_settings();
        game->lives = c.lives;
        game->score = 120;
        game->settings.game_over_selection = c.lives > 0 ? GAME_OVER_RESTART : GAME_OVER_SETTINGS;
        set_music(20, 25);
        open_panel(FOCUS_FULLSCREEN);
        push_click(c.x, c.y);
        dispatch();
        EXPECT_EQ(game->settings.show_settings, c.reopened);
        EXPECT_EQ(game->settings.selected_option, c.reopened ? FOCUS_APPLY : FOCUS_FULLSCREEN);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.applied ? 25 : DEFAULT_MUSIC_VOLUME);
        EXPECT_EQ(game->lives, c.lives);
        EXPECT_EQ(game->score, 120);
        EXPECT_TRUE(game->running);
    }
}

TEST_F(EventsTest, ARestartLaterInTheQueueUndoesAnEarlierWindowClose) {
    // q: window close; c: click on Restart; r: Return (Restart highlighted);
    // n: a click between Restart and Quit.
    struct Case {
        const char* events;
        bool running;
        bool restarted;
    };
    const Case cases[] = {
        {"qc", true, true}, {"qr", true, true}, {"cq", false, true},
        {"qcq", false, true}, {"rq", false, true}, {"qn", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        game->running = true;
        lose();
        game->settings.game_over_selection = GAME_OVER_RESTART;
        for (const char* e = c.events; *e != '\0'; ++e) {
            switch (*e) {
                case 'q': push_quit(); break;
                case 'c': push_click(GX + 100, GY + 170); break;
                case 'r': push_key_press(SDLK_RETURN); break;
                case 'n': push_click(GX + 225, GY + 170); break;
                default: FAIL() << "unknown event " << *e;
            }
        }
        dispatch();
        EXPECT_EQ(game->running, c.running);
        EXPECT_EQ(restarted(), c.restarted);
    }
}

// ---------------------------------------------------------------------------
// The game-over screen.

enum class Outcome { nothing, restart, quit, settings };

const char* name_of(Outcome outcome) {
    switch (outcome) {
        case Outcome::nothing: return "nothing";
        case Outcome::restart: return "restart";
        case Outcome::quit: return "quit";
        case Outcome::settings: return "settings";
    }
    return "?";
}

class GameOverTest : public EventsTest {
protected:
    // Lost, Settings highlighted and the panel's focus away from Apply, so
    // that each outcome shows in the record.
    void SetUp() override {
        EventsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        prepare();
    }
    void prepare() {
        game->running = true;
        game->shooting = false;
        lose();
        game->settings.show_settings = false;
        game->settings.game_over_selection = GAME_OVER_SETTINGS;
        game->settings.selected_option = FOCUS_FULLSCREEN;
    }

    void expect_outcome(Outcome outcome, const DispatchState& before) {
        SCOPED_TRACE(name_of(outcome));
        switch (outcome) {
            case Outcome::nothing:
                EXPECT_EQ(dispatch_state(*game), before);
                break;
            case Outcome::restart:
                EXPECT_TRUE(restarted());
                EXPECT_TRUE(game->running);
                EXPECT_FALSE(game->settings.show_settings);
                EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_RESTART);
                break;
            case Outcome::quit:
                EXPECT_FALSE(game->running);
                EXPECT_EQ(game->lives, 0);
                EXPECT_FALSE(game->settings.show_settings);
                EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_QUIT);
                break;
            case Outcome::settings:
                EXPECT_TRUE(game->running);
                EXPECT_EQ(game->lives, 0);
                EXPECT_TRUE(game->settings.show_settings);
                EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
                EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);
                break;
        }
    }
};

TEST_F(GameOverTest, ClickAreasIncludeTheirFarEdgesAndNothingBetween) {
    struct Case {
        int x;
        int y;
        Outcome outcome;
    };
    std::vector<Case> cases = {
        // Restart {GX + 75, GY + 150, 140, 45}
        {GX + 75, GY + 150, Outcome::restart},
        {GX + 215, GY + 150, Outcome::restart},
        {GX + 215, GY + 195, Outcome::restart},
        {GX + 74, GY + 170, Outcome::nothing},
        {GX + 100, GY + 149, Outcome::nothing},
        {GX + 100, GY + 196, Outcome::nothing},
        // Quit {GX + 235, GY + 150, 140, 45}
        {GX + 235, GY + 150, Outcome::quit},
        {GX + 235, GY + 195, Outcome::quit},
        {GX + 375, GY + 195, Outcome::quit},
        {GX + 376, GY + 170, Outcome::nothing},
        {GX + 300, GY + 196, Outcome::nothing},
        // Settings {GX + 145, GY + 210, 160, 45}
        {GX + 145, GY + 210, Outcome::settings},
        {GX + 305, GY + 255, Outcome::settings},
        {GX + 144, GY + 230, Outcome::nothing},
        {GX + 306, GY + 230, Outcome::nothing},
        {GX + 200, GY + 209, Outcome::nothing},
        {GX + 200, GY + 256, Outcome::nothing},
        // The box itself and the rest of the window.
        {GX + 225, GY + 100, Outcome::nothing},
        {0, 0, Outcome::nothing},
        {799, 599, Outcome::nothing},
    };
    for (int x = GX + 216; x <= GX + 234; ++x) {
        cases.push_back({x, GY + 150, Outcome::nothing});
        cases.push_back({x, GY + 195, Outcome::nothing});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("click at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        prepare();
        const auto before = dispatch_state(*game);
        push_click(c.x, c.y);
        dispatch();
        expect_outcome(c.outcome, before);
    }
}

TEST_F(GameOverTest, TheEntriesAnswerOnlyAtGameOverWithThePanelClosed) {
    // During play a click on Restart does nothing.
    game->lives = 1;
    auto before = dispatch_state(*game);
    push_click(GX + 100, GY + 170);
    dispatch();
    EXPECT_EQ(dispatch_state(*game), before);

    // With the panel open the panel takes the click: Restart's area lies on
    // the music track (y 315..339), so the click starts a drag and the game
    // stays lost.
    prepare();
    open_panel(FOCUS_FULLSCREEN);
    push_mouse_button(GX + 100, GY + 170, true);
    dispatch();
    EXPECT_EQ(game->lives, 0);
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_EQ(game->settings.dragging_slider, MUSIC_SLIDER);
}

TEST_F(GameOverTest, KeysMoveTheHighlightAndReturnActivatesIt) {
    struct Case {
        int selection;
        SDL_Keycode key;
        int selection_after;  // for Outcome::nothing
        Outcome outcome;
    };
    constexpr int RESTART = GAME_OVER_RESTART;
    constexpr int QUIT = GAME_OVER_QUIT;
    constexpr int SETTINGS = GAME_OVER_SETTINGS;
    const Case cases[] = {
        {RESTART, SDLK_TAB, QUIT, Outcome::nothing},          {QUIT, SDLK_TAB, SETTINGS, Outcome::nothing},
        {SETTINGS, SDLK_TAB, RESTART, Outcome::nothing},      {RESTART, SDLK_RIGHT, QUIT, Outcome::nothing},
        {QUIT, SDLK_RIGHT, SETTINGS, Outcome::nothing},       {SETTINGS, SDLK_RIGHT, RESTART, Outcome::nothing},
        {RESTART, SDLK_LEFT, SETTINGS, Outcome::nothing},     {QUIT, SDLK_LEFT, RESTART, Outcome::nothing},
        {SETTINGS, SDLK_LEFT, QUIT, Outcome::nothing},        {RESTART, SDLK_UP, RESTART, Outcome::nothing},
        {QUIT, SDLK_UP, RESTART, Outcome::nothing},           {SETTINGS, SDLK_UP, QUIT, Outcome::nothing},
        {RESTART, SDLK_DOWN, QUIT, Outcome::nothing},         {QUIT, SDLK_DOWN, SETTINGS, Outcome::nothing},
        {SETTINGS, SDLK_DOWN, SETTINGS, Outcome::nothing},    {RESTART, SDLK_ESCAPE, RESTART, Outcome::nothing},
        {SETTINGS, SDLK_ESCAPE, SETTINGS, Outcome::nothing},  {QUIT, SDLK_KP_ENTER, QUIT, Outcome::nothing},
        {RESTART, SDLK_r, RESTART, Outcome::nothing},         {QUIT, SDLK_q, QUIT, Outcome::nothing},
        {RESTART, SDLK_RETURN, RESTART, Outcome::restart},    {QUIT, SDLK_RETURN, QUIT, Outcome::quit},
        {SETTINGS, SDLK_RETURN, SETTINGS, Outcome::settings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selection " + std::to_string(c.selection) + ", key " + SDL_GetKeyName(c.key));
        prepare();
        game->settings.game_over_selection = c.selection;
        auto before = dispatch_state(*game);
        std::get<15>(before) = c.selection_after;  // game_over_selection
        push_key(c.key);
        dispatch();
        expect_outcome(c.outcome, before);
        // Return is a fire key too: after a restart the new game fires.
        EXPECT_EQ(game->shooting, c.outcome == Outcome::restart);
    }
}

TEST_F(GameOverTest, KeysLeaveTheHighlightAloneDuringPlay) {
    game->lives = 2;
    game->settings.game_over_selection = GAME_OVER_QUIT;
    for (SDL_Keycode key : {SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) {
        push_key(key);
    }
    dispatch();
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_QUIT);
    EXPECT_FALSE(game->settings.show_settings);
}

TEST_F(GameOverTest, AutoRepeatedKeysActLikePresses) {
    game->settings.game_over_selection = GAME_OVER_RESTART;
    push_raw_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true, false);
    push_raw_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true, true);
    push_raw_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true, true);  // stops at Settings
    dispatch();
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);
    push_raw_key(SDLK_TAB, SDL_SCANCODE_TAB, true, true);
    dispatch();
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_RESTART);
}

TEST_F(GameOverTest, TheHighlightSurvivesARestartByTheRKey) {
    push_click(GX + 200, GY + 230);  // Settings
    push_key(SDLK_ESCAPE);           // closes the panel; the highlight stays
    dispatch();
    ASSERT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);
    ASSERT_FALSE(game->settings.show_settings);

    // One pass of the real loop: R restarts the lost game, Q then ends it.
    hold_key(SDL_SCANCODE_R);
    hold_key(SDL_SCANCODE_Q);
    game->run();
    release_all_keys();
    EXPECT_TRUE(restarted());
    EXPECT_EQ(game->settings.game_over_selection, GAME_OVER_SETTINGS);

    // The next lost game highlights Settings again: Return opens the panel.
    lose();
    game->running = true;
    push_key(SDLK_RETURN);
    dispatch();
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
    EXPECT_EQ(game->lives, 0);
}

TEST_F(GameOverTest, RightAndMiddleButtonsDoNothing) {
    for (Uint8 button : {Uint8{SDL_BUTTON_RIGHT}, Uint8{SDL_BUTTON_MIDDLE}}) {
        SCOPED_TRACE("button " + std::to_string(button));
        // On each game-over entry.
        for (const SDL_Point p : {SDL_Point{GX + 100, GY + 170}, SDL_Point{GX + 300, GY + 170},
                                  SDL_Point{GX + 200, GY + 230}}) {
            prepare();
            const auto before = dispatch_state(*game);
            push_click(p.x, p.y, button);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), before);
        }
        // In the panel: on a track, Apply, Close, the switch and outside it.
        for (const SDL_Point p : {SDL_Point{300, 247}, SDL_Point{300, 420}, SDL_Point{450, 420},
                                  SDL_Point{300, 370}, SDL_Point{50, 50}}) {
            prepare();
            game->lives = 3;
            open_panel(FOCUS_CLOSE);
            set_sfx(60, 76);
            const auto before = dispatch_state(*game);
            push_click(p.x, p.y, button);
            dispatch();
            EXPECT_EQ(dispatch_state(*game), before);
        }
        // A release of another button does not end a drag.
        prepare();
        game->lives = 3;
        set_sfx(35, DEFAULT_SFX_VOLUME);
        open_panel();
        push_mouse_button(300, 247, true);
        push_mouse_button(300, 247, false, button);
        push_motion(330, 247);
        dispatch();
        EXPECT_EQ(game->settings.dragging_slider, SFX_SLIDER);
        EXPECT_EQ(game->settings.sfx_percent, 45);
        push_mouse_button(330, 247, false);
        dispatch();
        EXPECT_EQ(game->settings.dragging_slider, NO_SLIDER);
    }
}

TEST_F(EventsTest, OtherEventTypesChangeNothing) {
    open_panel(FOCUS_SFX_SLIDER);
    game->settings.dragging_slider = SFX_SLIDER;
    game->settings.drag_start_x = 300;
    game->settings.drag_start_value = 35;
    game->shooting = true;
    game->shoot_cooldown = 2;
    const auto before = dispatch_state(*game);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = 400;
    wheel.wheel.y = 3;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = ' ';
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&user), 1);
    dispatch();
    EXPECT_EQ(dispatch_state(*game), before);
}

// ---------------------------------------------------------------------------
// Firing.

TEST_F(EventsTest, AFireKeyPressStartsFiringOnlyInPlayWithThePanelClosed) {
    struct Case {
        const char* state;
        SDL_Keycode key;
        bool starts;
    };
    const Case cases[] = {
        {"play", SDLK_SPACE, true},         {"play", SDLK_RETURN, true},      {"play", SDLK_LCTRL, true},
        {"play", SDLK_RCTRL, true},         {"play", SDLK_KP_ENTER, false},   {"play", SDLK_a, false},
        {"play", SDLK_LSHIFT, false},       {"play", SDLK_LALT, false},       {"play", SDLK_UP, false},
        {"panel", SDLK_SPACE, false},       {"panel", SDLK_LCTRL, false},     {"panel", SDLK_RCTRL, false},
        {"panel", SDLK_RETURN, false},  // the focus is on a slider: Return does nothing there
        {"game over", SDLK_SPACE, false},   {"game over", SDLK_LCTRL, false}, {"game over", SDLK_RCTRL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + ", key " + SDL_GetKeyName(c.key));
        game->lives = 3;
        game->settings.show_settings = false;
        game->shooting = false;
        game->shoot_cooldown = 2;
        if (std::string(c.state) == "panel") {
            open_panel(FOCUS_SFX_SLIDER);
        } else if (std::string(c.state) == "game over") {
            game->lives = 0;
        }
        push_key(c.key);
        dispatch();
        EXPECT_EQ(game->shooting, c.starts);
        EXPECT_EQ(game->shoot_cooldown, 2);
        push_key(c.key, false);
        dispatch();
        EXPECT_FALSE(game->shooting);
    }
}

TEST_F(EventsTest, AnyFireKeyReleaseStopsFiringAndClearsTheCooldownInEveryState) {
    for (const char* state : {"play", "panel", "game over"}) {
        for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_LCTRL, SDLK_RCTRL, SDLK_KP_ENTER, SDLK_a}) {
            const bool fire_key = key != SDLK_KP_ENTER && key != SDLK_a;
            SCOPED_TRACE(std::string(state) + ", key " + SDL_GetKeyName(key));
            game->lives = std::string(state) == "game over" ? 0 : 3;
            game->settings.show_settings = std::string(state) == "panel";
            game->shooting = true;
            game->shoot_cooldown = 3;
            push_key(key, false);
            dispatch();
            EXPECT_EQ(game->shooting, !fire_key);
            EXPECT_EQ(game->shoot_cooldown, fire_key ? 0 : 3);
        }
    }
}

TEST_F(EventsTest, ReleasingOneOfTwoHeldFireKeysStopsFiring) {
    game->shoot_cooldown = 0;
    push_key(SDLK_SPACE);
    push_key(SDLK_RCTRL);
    dispatch();
    ASSERT_TRUE(game->shooting);
    game->shoot_cooldown = 3;  // as the frames between would leave it
    push_key(SDLK_RCTRL, false);
    dispatch();
    EXPECT_FALSE(game->shooting);
    EXPECT_EQ(game->shoot_cooldown, 0);
    // Space is still down, but only a new press starts firing again; an
    // auto-repeated press counts as one.
    push_raw_key(SDLK_SPACE, SDL_SCANCODE_SPACE, true, true);
    dispatch();
    EXPECT_TRUE(game->shooting);
}

TEST_F(EventsTest, KeysAreTakenByKeyCodeNotByScanCode) {
    // A layout where the key in Space's place types something else, and
    // Return sits where A would be.
    push_raw_key(SDLK_x, SDL_SCANCODE_SPACE, true, false);
    dispatch();
    EXPECT_FALSE(game->shooting);
    push_raw_key(SDLK_RETURN, SDL_SCANCODE_A, true, false);
    dispatch();
    EXPECT_TRUE(game->shooting);
    push_raw_key(SDLK_x, SDL_SCANCODE_RETURN, false, false);
    dispatch();
    EXPECT_TRUE(game->shooting);
    push_raw_key(SDLK_LCTRL, SDL_SCANCODE_B, false, false);
    dispatch();
    EXPECT_FALSE(game->shooting);

    // Escape by its key code opens the panel; its scan code alone does not.
    push_raw_key(SDLK_y, SDL_SCANCODE_ESCAPE, true, false);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    push_raw_key(SDLK_ESCAPE, SDL_SCANCODE_C, true, false);
    dispatch();
    EXPECT_TRUE(game->settings.show_settings);
}

// ---------------------------------------------------------------------------
// The settings panel: Escape.

TEST_F(EventsTest, EscapeOpensThePanelOnlyInPlayAndClosesItWithoutApplying) {
    // Opening: focus to Apply, whatever it was.
    game->settings.selected_option = FOCUS_FULLSCREEN;
    push_key(SDLK_ESCAPE);
    dispatch();
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
    EXPECT_FALSE(game->shooting);

    // Closing: nothing applied, a running drag kept.
    push_mouse_button(PX + 100, PY + 180, true);  // music track
    push_motion(PX + 130, PY + 180);
    dispatch();
    ASSERT_EQ(game->settings.music_percent, 60);
    push_key(SDLK_ESCAPE);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_EQ(game->settings.dragging_slider, MUSIC_SLIDER);
    EXPECT_EQ(game->settings.music_percent, 60);
    EXPECT_EQ(game->settings.music_volume, 76);
    EXPECT_EQ(Mix_VolumeMusic(-1), DEFAULT_MUSIC_VOLUME);
    EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);

    // At game over Escape neither opens the panel nor does anything else.
    push_mouse_button(PX + 130, PY + 180, false);
    dispatch();
    lose();
    game->settings.selected_option = FOCUS_FULLSCREEN;
    const auto before = dispatch_state(*game);
    push_key(SDLK_ESCAPE);
    dispatch();
    EXPECT_EQ(dispatch_state(*game), before);

    // But it closes a panel opened there.
    open_panel(FOCUS_APPLY);
    push_key(SDLK_ESCAPE);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_EQ(game->lives, 0);
}

// ---------------------------------------------------------------------------
// The settings panel: clicks.

enum class PanelClick { nothing, drag_sfx, drag_music, apply, close, toggle };

TEST_F(EventsTest, PanelClicksActOnTheFirstControlThatHoldsThePoint) {
    struct Case {
        int x;
        int y;
        PanelClick action;
    };
    const Case cases[] = {
        // The panel {PX, PY, 400, 320}: its far edges are inside.
        {PX + 400, PY + 60, PanelClick::nothing},
        {PX + 200, PY + 320, PanelClick::nothing},
        {PX, PY, PanelClick::nothing},
        {PX + 400, PY + 320, PanelClick::nothing},
        {PX + 401, PY + 60, PanelClick::close},
        {PX - 1, PY + 60, PanelClick::close},
        {PX + 200, PY - 1, PanelClick::close},
        {PX + 200, PY + 321, PanelClick::close},
        {10, 10, PanelClick::close},
        // Effects track {PX + 30, PY + 95, 300, 24}, far from the knob too.
        {PX + 30, PY + 95, PanelClick::drag_sfx},
        {PX + 330, PY + 119, PanelClick::drag_sfx},
        {PX + 290, PY + 100, PanelClick::drag_sfx},
        {PX + 29, PY + 100, PanelClick::nothing},  // where the knob at 0 % sticks out
        {PX + 18, PY + 100, PanelClick::nothing},
        {PX + 331, PY + 100, PanelClick::nothing},
        {PX + 100, PY + 93, PanelClick::nothing},
        {PX + 100, PY + 94, PanelClick::nothing},
        {PX + 100, PY + 120, PanelClick::nothing},
        // Music track {PX + 30, PY + 175, 300, 24}.
        {PX + 30, PY + 175, PanelClick::drag_music},
        {PX + 330, PY + 199, PanelClick::drag_music},
        {PX + 100, PY + 174, PanelClick::nothing},
        {PX + 100, PY + 200, PanelClick::nothing},
        // Fullscreen row {PX + 20, PY + 220, 140, 28}.
        {PX + 20, PY + 220, PanelClick::toggle},
        {PX + 160, PY + 248, PanelClick::toggle},
        {PX + 19, PY + 230, PanelClick::nothing},
        {PX + 161, PY + 230, PanelClick::nothing},
        {PX + 100, PY + 249, PanelClick::nothing},
        // Apply {PX + 70, PY + 260, 120, 45} and Close {PX + 210, PY + 260, 120, 45}.
        {PX + 70, PY + 260, PanelClick::apply},
        {PX + 190, PY + 305, PanelClick::apply},
        {PX + 210, PY + 260, PanelClick::close},
        {PX + 330, PY + 305, PanelClick::close},
        {PX + 191, PY + 280, PanelClick::nothing},
        {PX + 209, PY + 280, PanelClick::nothing},
        {PX + 69, PY + 280, PanelClick::nothing},
        {PX + 331, PY + 280, PanelClick::nothing},
        {PX + 100, PY + 306, PanelClick::nothing},
        {PX + 100, PY + 259, PanelClick::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("press at PX + " + std::to_string(c.x - PX) + ", PY + " + std::to_string(c.y - PY));
        fresh_settings();
        set_sfx(60, 76);
        set_music(20, 25);
        open_panel(FOCUS_CLOSE);
        // A drag that some other press left running: the controls that end
        // a drag must end it, the others must leave it.
        game->settings.dragging_slider = MUSIC_SLIDER;
        game->settings.drag_start_x = 999;
        game->settings.drag_start_value = 7;
        const auto before = dispatch_state(*game);

        push_mouse_button(c.x, c.y, true);
        dispatch();

        const Settings& s = game->settings;
        EXPECT_EQ(s.sfx_percent, 60);  // a press never moves a slider
        EXPECT_EQ(s.music_percent, 20);
        EXPECT_FALSE(window_fullscreen());
        EXPECT_FALSE(FULLSCREEN_MODE);
        EXPECT_FALSE(game->shooting);
        switch (c.action) {
            case PanelClick::nothing:
                EXPECT_EQ(dispatch_state(*game), before);
                break;
            case PanelClick::drag_sfx:
            case PanelClick::drag_music:
                EXPECT_TRUE(s.show_settings);
                EXPECT_EQ(s.dragging_slider, c.action == PanelClick::drag_sfx ? SFX_SLIDER : MUSIC_SLIDER);
                EXPECT_EQ(s.drag_start_x, c.x);
                EXPECT_EQ(s.drag_start_value, c.action == PanelClick::drag_sfx ? 60 : 20);
                EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
                break;
            case PanelClick::apply:
                EXPECT_FALSE(s.show_settings);
                EXPECT_EQ(s.dragging_slider, NO_SLIDER);
                EXPECT_EQ(chunk_volume(), 76);
                EXPECT_EQ(Mix_VolumeMusic(-1), 25);
                break;
            case PanelClick::close:
                EXPECT_FALSE(s.show_settings);
                EXPECT_EQ(s.dragging_slider, NO_SLIDER);
                EXPECT_EQ(s.sfx_volume, 76);  // nothing restored either
                EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
                EXPECT_EQ(Mix_VolumeMusic(-1), DEFAULT_MUSIC_VOLUME);
                break;
            case PanelClick::toggle:
                EXPECT_TRUE(s.show_settings);
                EXPECT_EQ(s.dragging_slider, NO_SLIDER);
                EXPECT_TRUE(s.fullscreen);
                EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
                break;
        }
        push_mouse_button(c.x, c.y, false);
        dispatch();
        EXPECT_EQ(game->settings.dragging_slider, NO_SLIDER);
    }
}

TEST_F(EventsTest, TheSwitchReachesTheWindowOnlyThroughApply) {
    open_panel();
    push_click(PX + 50, PY + 230);  // the switch row: on
    push_click(PX + 250, PY + 280);  // Close
    dispatch();
    EXPECT_TRUE(game->settings.fullscreen);
    EXPECT_FALSE(FULLSCREEN_MODE);
    EXPECT_FALSE(window_fullscreen());

    push_key(SDLK_ESCAPE);            // reopen, focus on Apply
    push_key(SDLK_RETURN);            // apply
    push_key(SDLK_RETURN, false);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_TRUE(FULLSCREEN_MODE);
    EXPECT_TRUE(window_fullscreen());

    push_key(SDLK_ESCAPE);
    push_key(SDLK_DOWN);
    push_key(SDLK_DOWN);
    push_key(SDLK_RETURN);  // the switch by key: off, panel stays open
    dispatch();
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_FALSE(game->settings.fullscreen);
    EXPECT_TRUE(window_fullscreen());
    push_click(PX + 100, PY + 280);  // Apply
    dispatch();
    EXPECT_FALSE(FULLSCREEN_MODE);
    EXPECT_FALSE(window_fullscreen());
}

// The panel's rectangles and the game-over entries follow the window size,
// with divisions that truncate toward zero (a window narrower than the panel
// puts it at a negative, not a rounded-down, position).
TEST_F(EventsTest, ClickAreasFollowTheWindowSize) {
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{1001, 701}, Size{301, 281}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        SCREEN_WIDTH = size.width;
        SCREEN_HEIGHT = size.height;
        make_game();
        ASSERT_FALSE(HasFatalFailure());
        game->apply_settings();
        const int px = (size.width - 400) / 2;
        const int py = (size.height - 320) / 2;
        const int gx = (size.width - 450) / 2;
        const int gy = (size.height - 280) / 2;

        // Apply's left edge accepts, one pixel left of it does not.
        set_sfx(60, 76);
        open_panel(FOCUS_CLOSE);
        push_mouse_button(px + 69, py + 270, true);
        dispatch();
        EXPECT_TRUE(game->settings.show_settings);
        EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
        push_mouse_button(px + 70, py + 270, true);
        dispatch();
        EXPECT_FALSE(game->settings.show_settings);
        EXPECT_EQ(chunk_volume(), 76);

        // Restart's left edge restarts, one pixel left of it does nothing.
        lose();
        push_click(gx + 74, gy + 160);
        dispatch();
        EXPECT_EQ(game->lives, 0);
        push_click(gx + 75, gy + 160);
        dispatch();
        EXPECT_TRUE(restarted());
    }
}

// ---------------------------------------------------------------------------
// The settings panel: dragging a slider.

TEST_F(EventsTest, ADragCountsThreePixelsAPercentFromWhereItBegan) {
    struct Case {
        int slider;  // 1 effects, 2 music
        int start;   // percent when the press happens
        int dx;      // pointer motion from the press point
        int percent;
        int volume;
    };
    const Case cases[] = {
        {1, 35, 0, 35, 44},     {1, 35, 1, 35, 44},     {1, 35, 2, 35, 44},    {1, 35, 3, 36, 46},
        {1, 35, 5, 36, 46},     {1, 35, 6, 37, 47},     {1, 35, -1, 35, 44},   {1, 35, -2, 35, 44},
        {1, 35, -3, 34, 43},    {1, 35, -5, 34, 43},    {1, 35, 15, 40, 51},   {1, 35, 195, 100, 128},
        {1, 35, 197, 100, 128}, {1, 35, 400, 100, 128}, {1, 35, -105, 0, 0},   {1, 35, -104, 1, 1},
        {1, 35, -350, 0, 0},    {2, 50, 3, 51, 65},     {2, 50, -3, 49, 62},   {2, 50, -2, 50, 64},
        {2, 50, -149, 1, 1},    {2, 50, -150, 0, 0},    {2, 50, 150, 100, 128}, {2, 50, 149, 99, 126},
        {2, 0, -30, 0, 0},      {2, 100, 30, 100, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slider " + std::to_string(c.slider) + " from " + std::to_string(c.start) + " by " +
                     std::to_string(c.dx));
        const int press_x = PX + 180;
        const int track_y = c.slider == 1 ? PY + 100 : PY + 180;
        set_sfx(35, 44);
        set_music(50, 64);
        if (c.slider == 1) {
            set_sfx(c.start, c.start * 128 / 100);
        } else {
            set_music(c.start, c.start * 128 / 100);
        }
        open_panel();
        push_mouse_button(press_x, track_y, true);
        push_motion(press_x + c.dx, PY + 500);  // the height does not matter, in the panel or not
        dispatch();
        const Settings& s = game->settings;
        EXPECT_EQ(c.slider == 1 ? s.sfx_percent : s.music_percent, c.percent);
        EXPECT_EQ(c.slider == 1 ? s.sfx_volume : s.music_volume, c.volume);
        // The other slider stays where it was.
        EXPECT_EQ(c.slider == 1 ? s.music_percent : s.sfx_percent, c.slider == 1 ? 50 : 35);
        EXPECT_EQ(c.slider == 1 ? s.music_volume : s.sfx_volume, c.slider == 1 ? 64 : 44);
        EXPECT_TRUE(s.show_settings);
        // The mixer hears of it only on Apply.
        EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);
        EXPECT_EQ(Mix_VolumeMusic(-1), DEFAULT_MUSIC_VOLUME);
        push_mouse_button(press_x + c.dx, PY + 500, false);
        dispatch();
    }
}

TEST_F(EventsTest, ADragIsNeverAccumulatedAndRunsUntilTheButtonIsReleased) {
    open_panel();
    const int press_x = PX + 250;  // far right of the knob at 35 %
    push_mouse_button(press_x, PY + 110, true);
    dispatch();
    EXPECT_EQ(game->settings.sfx_percent, 35);

    struct Step {
        int x;
        int y;
        int percent;
    };
    // Many small moves of 2 pixels each would change nothing if each were
    // counted on its own.
    const Step steps[] = {
        {press_x + 2, PY + 110, 35}, {press_x + 4, PY + 110, 36}, {press_x + 6, PY + 110, 37},
        {press_x + 301, 5, 100},     {10, 595, 0},                {press_x - 3, PY + 110, 34},
        {press_x, PY + 110, 35},
    };
    for (const Step& step : steps) {
        push_motion(step.x, step.y);
        dispatch();
        EXPECT_EQ(game->settings.sfx_percent, step.percent) << "at " << step.x;
    }

    // Escape closes the panel; the drag goes on, and the hover flags keep
    // the values they had.
    push_motion(press_x + 60, PY + 110);
    push_key(SDLK_ESCAPE);
    push_motion(press_x + 90, PY + 300);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_EQ(game->settings.sfx_percent, 65);
    EXPECT_EQ(game->settings.sfx_volume, 83);
    EXPECT_TRUE(game->settings.sfx_slider_hover);
    EXPECT_FALSE(game->settings.music_slider_hover);
    EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);

    push_mouse_button(press_x + 90, PY + 300, false);
    push_motion(press_x - 200, PY + 110);
    dispatch();
    EXPECT_EQ(game->settings.dragging_slider, NO_SLIDER);
    EXPECT_EQ(game->settings.sfx_percent, 65);

    // The change takes effect at the next Apply.
    push_key(SDLK_ESCAPE);
    push_key(SDLK_RETURN);
    dispatch();
    EXPECT_EQ(chunk_volume(), 83);
    EXPECT_EQ(Mix_Volume(-1, -1), 83);
}

// The pointer can be reported anywhere an int reaches, far beyond any window.
TEST_F(EventsTest, ADragToAnyCoordinateStaysClampedToTheTrack) {
    open_panel();
    const int press_x = PX + 180;
    push_mouse_button(press_x, PY + 100, true);
    dispatch();
    const struct {
        int x;
        int percent;
    } motions[] = {
        {21'500'000, 100}, {INT_MAX, 100}, {-21'500'000, 0}, {INT_MIN, 0}, {press_x + 3, 36}, {press_x, 35},
    };
    for (const auto& motion : motions) {
        push_motion(motion.x, PY + 100);
        dispatch();
        EXPECT_EQ(game->settings.sfx_percent, motion.percent) << "at " << motion.x;
        EXPECT_EQ(game->settings.sfx_volume, motion.percent * 128 / 100) << "at " << motion.x;
    }
}

// The window accepts files and text dragged onto it. The game has no use for
// them, but SDL hands over the dropped name for the receiver to free.
TEST_F(EventsTest, DropsChangeNothingAndTheirNamesAreFreed) {
    const auto before = dispatch_state(*game);
    const struct {
        Uint32 type;
        const char* name;
    } drops[] = {
        {SDL_DROPBEGIN, nullptr},
        {SDL_DROPFILE, "/tmp/level.png"},
        {SDL_DROPTEXT, "some dropped text"},
        {SDL_DROPCOMPLETE, nullptr},
    };
    auto drop_all = [&] {
        for (const auto& drop : drops) {
            SDL_Event event{};
            event.type = drop.type;
            event.drop.file = drop.name != nullptr ? SDL_strdup(drop.name) : nullptr;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        dispatch();
    };
    // The first round lets SDL's event queue grow to its size; it keeps
    // what it allocated for later events.
    drop_all();
    const int allocations = SDL_GetNumAllocations();
    drop_all();
    EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "every dropped name freed";
    EXPECT_EQ(dispatch_state(*game), before);
}

// ---------------------------------------------------------------------------
// The settings panel: hover.

TEST_F(EventsTest, HoverMarksAtMostTheOneControlUnderThePointer) {
    enum Flag { none = -1, sfx, music, apply, close, fullscreen };
    struct Case {
        int x;
        int y;
        int flag;
    };
    const Case cases[] = {
        {PX + 30, PY + 95, sfx},          {PX + 330, PY + 119, sfx},       {PX + 331, PY + 119, none},
        {PX + 30, PY + 175, music},       {PX + 330, PY + 199, music},     {PX + 30, PY + 200, none},
        {PX + 70, PY + 260, apply},       {PX + 190, PY + 305, apply},     {PX + 191, PY + 305, none},
        {PX + 210, PY + 260, close},      {PX + 330, PY + 305, close},     {PX + 209, PY + 260, none},
        {PX + 20, PY + 220, fullscreen},  {PX + 160, PY + 248, fullscreen}, {PX + 160, PY + 249, none},
        {PX + 100, PY + 10, none},        {5, 5, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pointer at PX + " + std::to_string(c.x - PX) + ", PY + " + std::to_string(c.y - PY));
        open_panel();
        Settings& s = game->settings;
        // Every flag set, so that the move must clear the ones it leaves.
        s.sfx_slider_hover = s.music_slider_hover = s.apply_hover = s.close_hover = s.fullscreen_hover = true;
        push_motion(c.x, c.y);
        dispatch();
        EXPECT_EQ(s.sfx_slider_hover, c.flag == sfx);
        EXPECT_EQ(s.music_slider_hover, c.flag == music);
        EXPECT_EQ(s.apply_hover, c.flag == apply);
        EXPECT_EQ(s.close_hover, c.flag == close);
        EXPECT_EQ(s.fullscreen_hover, c.flag == fullscreen);
        EXPECT_TRUE(s.show_settings);  // motion alone never closes or drags
        EXPECT_EQ(s.dragging_slider, NO_SLIDER);
    }

    // Over the whole panel and its surroundings, never two at once.
    open_panel();
    const Settings& s = game->settings;
    int seen[5] = {0, 0, 0, 0, 0};
    for (int y = PY - 2; y <= PY + 322; ++y) {
        for (int x = PX - 2; x <= PX + 402; ++x) {
            push_motion(x, y);
            dispatch();
            const bool flags[5] = {s.sfx_slider_hover, s.music_slider_hover, s.apply_hover, s.close_hover,
                                   s.fullscreen_hover};
            int count = 0;
            for (int i = 0; i < 5; ++i) {
                count += flags[i] ? 1 : 0;
                seen[i] += flags[i] ? 1 : 0;
            }
            ASSERT_LE(count, 1) << "at " << x << ", " << y;
        }
    }
    // Each sensitive area is one pixel wider and taller than drawn.
    EXPECT_EQ(seen[sfx], 301 * 25);
    EXPECT_EQ(seen[music], 301 * 25);
    EXPECT_EQ(seen[apply], 121 * 46);
    EXPECT_EQ(seen[close], 121 * 46);
    EXPECT_EQ(seen[fullscreen], 141 * 29);
}

TEST_F(EventsTest, HoverIsKeptWhileThePanelIsClosed) {
    open_panel();
    push_motion(PX + 100, PY + 280);  // Apply
    push_key(SDLK_ESCAPE);
    push_motion(PX + 250, PY + 280);  // Close, but the panel is closed now
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_TRUE(game->settings.apply_hover);
    EXPECT_FALSE(game->settings.close_hover);

    push_key(SDLK_ESCAPE);
    dispatch();
    EXPECT_TRUE(game->settings.show_settings);
    EXPECT_TRUE(game->settings.apply_hover);

    push_motion(PX + 250, PY + 280);
    dispatch();
    EXPECT_FALSE(game->settings.apply_hover);
    EXPECT_TRUE(game->settings.close_hover);
}

// ---------------------------------------------------------------------------
// The settings panel: keys.

TEST_F(EventsTest, PanelKeysMoveTheFocusAndStepTheSlidersByFive) {
    struct Case {
        int focus;
        SDL_Keycode key;
        int sfx;    // percent before; the volume before follows the rule
        int music;
        int focus_after;
        int sfx_after;
        int sfx_volume_after;
        int music_after;
        int music_volume_after;
        bool fullscreen_after;
        bool open_after;
    };
    const Case cases[] = {
        // Tab goes round all five.
        {FOCUS_SFX_SLIDER, SDLK_TAB, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_CLOSE, SDLK_TAB, 35, 50, FOCUS_FULLSCREEN, 35, 44, 50, 64, false, true},
        {FOCUS_FULLSCREEN, SDLK_TAB, 35, 50, FOCUS_SFX_SLIDER, 35, 44, 50, 64, false, true},
        // Up and Down stop at the ends.
        {FOCUS_SFX_SLIDER, SDLK_UP, 35, 50, FOCUS_SFX_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_CLOSE, SDLK_UP, 35, 50, FOCUS_APPLY, 35, 44, 50, 64, false, true},
        {FOCUS_FULLSCREEN, SDLK_DOWN, 35, 50, FOCUS_FULLSCREEN, 35, 44, 50, 64, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_DOWN, 35, 50, FOCUS_APPLY, 35, 44, 50, 64, false, true},
        // Left and Right on the buttons: a ring of four.
        {FOCUS_APPLY, SDLK_RIGHT, 35, 50, FOCUS_CLOSE, 35, 44, 50, 64, false, true},
        {FOCUS_CLOSE, SDLK_RIGHT, 35, 50, FOCUS_SFX_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_CLOSE, SDLK_LEFT, 35, 50, FOCUS_APPLY, 35, 44, 50, 64, false, true},
        {FOCUS_APPLY, SDLK_LEFT, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 50, 64, false, true},
        // ... and on the sliders: steps of 5, clamped, the volume with them.
        {FOCUS_SFX_SLIDER, SDLK_RIGHT, 35, 50, FOCUS_SFX_SLIDER, 40, 51, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_LEFT, 35, 50, FOCUS_SFX_SLIDER, 30, 38, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_RIGHT, 98, 50, FOCUS_SFX_SLIDER, 100, 128, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_RIGHT, 100, 50, FOCUS_SFX_SLIDER, 100, 128, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_LEFT, 3, 50, FOCUS_SFX_SLIDER, 0, 0, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_LEFT, 0, 50, FOCUS_SFX_SLIDER, 0, 0, 50, 64, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_RIGHT, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 55, 70, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_LEFT, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 45, 57, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_RIGHT, 97, 97, FOCUS_MUSIC_SLIDER, 97, 124, 100, 128, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_LEFT, 35, 4, FOCUS_MUSIC_SLIDER, 35, 44, 0, 0, false, true},
        // The switch: Left and Right do nothing, Return toggles it.
        {FOCUS_FULLSCREEN, SDLK_LEFT, 35, 50, FOCUS_FULLSCREEN, 35, 44, 50, 64, false, true},
        {FOCUS_FULLSCREEN, SDLK_RIGHT, 35, 50, FOCUS_FULLSCREEN, 35, 44, 50, 64, false, true},
        {FOCUS_FULLSCREEN, SDLK_RETURN, 35, 50, FOCUS_FULLSCREEN, 35, 44, 50, 64, true, true},
        // Return on a slider does nothing; on Apply and Close it closes.
        {FOCUS_SFX_SLIDER, SDLK_RETURN, 35, 50, FOCUS_SFX_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_RETURN, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_APPLY, SDLK_RETURN, 35, 50, FOCUS_APPLY, 35, 44, 50, 64, false, false},
        {FOCUS_CLOSE, SDLK_RETURN, 35, 50, FOCUS_CLOSE, 35, 44, 50, 64, false, false},
        // Other keys, keypad Enter among them, do nothing.
        {FOCUS_APPLY, SDLK_KP_ENTER, 35, 50, FOCUS_APPLY, 35, 44, 50, 64, false, true},
        {FOCUS_SFX_SLIDER, SDLK_KP_PLUS, 35, 50, FOCUS_SFX_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_MUSIC_SLIDER, SDLK_SPACE, 35, 50, FOCUS_MUSIC_SLIDER, 35, 44, 50, 64, false, true},
        {FOCUS_CLOSE, SDLK_q, 35, 50, FOCUS_CLOSE, 35, 44, 50, 64, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("focus " + std::to_string(c.focus) + ", key " + SDL_GetKeyName(c.key) + ", effects " +
                     std::to_string(c.sfx) + ", music " + std::to_string(c.music));
        game->settings.fullscreen = false;
        set_sfx(c.sfx, c.sfx * 128 / 100);
        set_music(c.music, c.music * 128 / 100);
        open_panel(c.focus);
        push_key(c.key);
        dispatch();
        const Settings& s = game->settings;
        EXPECT_EQ(s.selected_option, c.focus_after);
        EXPECT_EQ(s.sfx_percent, c.sfx_after);
        EXPECT_EQ(s.sfx_volume, c.sfx_volume_after);
        EXPECT_EQ(s.music_percent, c.music_after);
        EXPECT_EQ(s.music_volume, c.music_volume_after);
        EXPECT_EQ(s.fullscreen, c.fullscreen_after);
        EXPECT_EQ(s.show_settings, c.open_after);
        EXPECT_FALSE(window_fullscreen());
        push_key(c.key, false);
        dispatch();
    }
}

TEST_F(EventsTest, ReturnOnApplyAppliesWhatTheKeysChangedAndKeepsADrag) {
    open_panel(FOCUS_MUSIC_SLIDER);
    push_key(SDLK_LEFT);   // music 50 -> 45
    push_key(SDLK_UP);     // effects slider
    push_key(SDLK_RIGHT);  // effects 35 -> 40
    push_key(SDLK_RIGHT);  // 45
    dispatch();
    EXPECT_EQ(chunk_volume(), DEFAULT_SFX_VOLUME);

    game->settings.dragging_slider = SFX_SLIDER;  // a drag still running under the keys
    game->settings.drag_start_x = PX + 100;
    game->settings.drag_start_value = 45;
    push_key(SDLK_TAB);
    push_key(SDLK_TAB);  // Apply
    push_key(SDLK_RETURN);
    dispatch();
    EXPECT_FALSE(game->settings.show_settings);
    EXPECT_EQ(game->settings.dragging_slider, SFX_SLIDER);
    EXPECT_EQ(chunk_volume(), 57);
    EXPECT_EQ(Mix_Volume(-1, -1), 57);
    EXPECT_EQ(Mix_VolumeMusic(-1), 57);
    EXPECT_EQ(Mix_VolumeChunk(game->enemy_explosion_sound, -1), 57);
    EXPECT_EQ(Mix_VolumeChunk(game->player_explosion_sound, -1), 57);
}

}  // namespace
