// The page's actions on a headless game: each tap of the browser's touch
// controls, put on SDL's queue as the key or click that does it, and the
// pause when the page is hidden.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game.h"
#include "harness.h"
#include "page_actions.h"

namespace {

using test_support::dispatch_state;

// The starting screens differ in three things that show() sets: whether the intro is over, whether
// the game is lost and whether the panel is open. The last one has the panel open on top of a lost
// game, so closing it must lead back to the game-over screen, not to play.
enum class From { play, intro, game_over, panel, panel_over_game_over };

// Each test picks a starting screen with show(), sends an action with take() and then looks at the
// game that the fixture holds.
class PageActionTest : public test_support::DispatchTest {
protected:
    // A fresh game on that screen.
    void show(From from) {
        make_game();
        fresh_settings();
        // Setting the timer to its full duration ends the intro at once. From::intro is left out
        // here and so keeps the new game's running intro.
        if (from == From::play || from == From::panel) {
            game->intro_timer = game->intro_duration;
        }
        // The game is lost before the panel is opened, so that the panel lies over the game-over
        // screen.
        if (from == From::game_over || from == From::panel_over_game_over) {
            lose();
        }
        if (from == From::panel || from == From::panel_over_game_over) {
            open_panel();
        }
    }

    // Taking an action and handling it are two steps: take_page_action() puts input on the queue,
    // and the game changes when dispatch() works through it. A test that looks at the game between
    // the two sees the old state.
    void take(PageAction action) {
        ASSERT_TRUE(take_page_action(*game, action));
        dispatch();
    }
};

struct ActionCase {
    const char* name;
    From from;
    PageAction action;
    Screen then;
    std::function<void(const Game&)> check;
};

TEST_F(PageActionTest, EachControlDoesWhatTheGamesOwnKeyOrEntryDoes) {
    // The expected volumes are worked out from a default Settings object, not from written
    // numbers, so the cases still hold if the defaults change.
    const Settings defaults;
    const ActionCase cases[] = {
        {"Settings in play opens the panel, Apply in focus", From::play, PageAction::settings, Screen::settings,
         [](const Game& g) { EXPECT_EQ(g.settings.selected_option, FOCUS_APPLY); }},
        {"Restart plays a new game", From::game_over, PageAction::restart, Screen::play,
         [](const Game& g) {
             EXPECT_EQ(g.score, 0);
             EXPECT_EQ(g.lives, 3);
             EXPECT_EQ(g.intro_timer, 0);
         }},
        {"Quit ends the game", From::game_over, PageAction::quit, Screen::game_over,
         [](const Game& g) { EXPECT_FALSE(g.running); }},
        {"the game-over screen's Settings opens the panel over it", From::game_over,
         PageAction::game_over_settings, Screen::settings,
         [](const Game& g) {
             EXPECT_EQ(g.lives, 0);
             EXPECT_EQ(g.settings.game_over_selection, GAME_OVER_SETTINGS);
             EXPECT_EQ(g.settings.selected_option, FOCUS_APPLY);
         }},
        {"the effects a step louder", From::panel, PageAction::sfx_up, Screen::settings,
         [&](const Game& g) {
             EXPECT_EQ(g.settings.sfx_percent, defaults.sfx_percent + 5);
             // The percent becomes a mixer volume from 0 to 128 by integer division: at 40
             // percent, 40 * 128 / 100 gives 51.
             EXPECT_EQ(g.settings.sfx_volume, (defaults.sfx_percent + 5) * 128 / 100);
             // A volume of -1 asks SDL_mixer for the chunk's current volume without changing it.
             EXPECT_EQ(Mix_VolumeChunk(g.shoot_sound, -1), defaults.sfx_volume) << "heard only from Apply on";
             EXPECT_EQ(g.settings.music_percent, defaults.music_percent);
             EXPECT_EQ(g.settings.selected_option, FOCUS_SFX_SLIDER) << "the focus shows the slider moved";
         }},
        {"the effects a step quieter", From::panel_over_game_over, PageAction::sfx_down, Screen::settings,
         [&](const Game& g) {
             EXPECT_EQ(g.settings.sfx_percent, defaults.sfx_percent - 5);
             EXPECT_EQ(g.lives, 0);
         }},
        {"the music a step louder", From::panel, PageAction::music_up, Screen::settings,
         [&](const Game& g) {
             EXPECT_EQ(g.settings.music_percent, defaults.music_percent + 5);
             EXPECT_EQ(g.settings.music_volume, (defaults.music_percent + 5) * 128 / 100);
             EXPECT_EQ(g.settings.sfx_percent, defaults.sfx_percent);
             EXPECT_EQ(g.settings.selected_option, FOCUS_MUSIC_SLIDER);
         }},
        {"the music a step quieter", From::panel, PageAction::music_down, Screen::settings,
         [&](const Game& g) { EXPECT_EQ(g.settings.music_percent, defaults.music_percent - 5); }},
        {"the switch turns fullscreen on, for Apply to take", From::panel, PageAction::fullscreen, Screen::settings,
         [](const Game& g) {
             EXPECT_TRUE(g.settings.fullscreen);
             EXPECT_FALSE(FULLSCREEN_MODE);
         }},
        {"Apply closes the panel and applies, without firing", From::panel, PageAction::apply, Screen::play,
         [](const Game& g) { EXPECT_FALSE(g.shooting); }},
        {"Close closes the panel, and the entries under it take nothing", From::panel_over_game_over,
         PageAction::close, Screen::game_over,
         [](const Game& g) {
             EXPECT_TRUE(g.running);
             // Had the tap on Close also reached the entry beneath it, the game would have
             // restarted or stopped, or the selection would have moved.
             EXPECT_EQ(g.lives, 0);
             EXPECT_EQ(g.settings.game_over_selection, GAME_OVER_RESTART);
         }},
    };
    // show() makes a new game for each case, so no case depends on the ones before it.
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.from);
        take(c.action);
        EXPECT_EQ(shown_screen(*game), c.then);
        c.check(*game);
    }
}

TEST_F(PageActionTest, ApplyTakesTheSwitchToTheWindowAndCloseLeavesIt) {
    // The first round leaves FULLSCREEN_MODE on and the second expects it off, so this relies on
    // show() putting the mode back between them.
    for (const PageAction last : {PageAction::apply, PageAction::close}) {
        show(From::panel);
        take(PageAction::fullscreen);
        take(last);
        EXPECT_EQ(FULLSCREEN_MODE, last == PageAction::apply) << page_action_name(static_cast<int>(last));
    }
}

TEST_F(PageActionTest, VolumeStepsStopAtTheEnds) {
    show(From::panel);
    // Both values lie less than one step of 5 from an end: 97 + 5 would be 102 and is held at 100,
    // where the second tap leaves it, and 3 - 5 would be -2 and is held at 0.
    game->settings.sfx_percent = 97;
    game->settings.music_percent = 3;
    take(PageAction::sfx_up);
    take(PageAction::sfx_up);
    take(PageAction::music_down);
    EXPECT_EQ(game->settings.sfx_percent, 100);
    EXPECT_EQ(game->settings.music_percent, 0);
}

TEST_F(PageActionTest, AHiddenPagePausesPlayAndChangesNothingElsewhere) {
    for (const From from : {From::play, From::intro}) {
        show(from);
        take(PageAction::pause);
        EXPECT_EQ(shown_screen(*game), Screen::settings);
        EXPECT_EQ(game->settings.selected_option, FOCUS_APPLY);
    }
    // On these screens there is no play to pause. The whole dispatch state is compared, so a
    // changed selection or a closed panel would show as well.
    for (const From from : {From::game_over, From::panel, From::panel_over_game_over}) {
        show(from);
        const test_support::DispatchState before = dispatch_state(*game);
        take(PageAction::pause);
        EXPECT_EQ(dispatch_state(*game), before) << static_cast<int>(from);
    }
}

TEST_F(PageActionTest, WhatThePlayerDidBeforeTheHidingCountsFirst) {
    // Escape pressed just before the page was hidden has opened the panel:
    // the pause leaves it open instead of closing it again.
    show(From::play);
    // The key is still waiting in the queue when the pause is taken, so the panel is not open yet
    // at that moment. A pause that judged by the screen alone would add a second toggle and close
    // it.
    test_support::push_key_press(SDLK_ESCAPE);
    ASSERT_TRUE(take_page_action(*game, PageAction::pause));
    dispatch();
    EXPECT_EQ(shown_screen(*game), Screen::settings);
}

TEST_F(PageActionTest, AHiddenPageLetsGoOfASliderHeldByAFinger) {
    show(From::panel);
    // The drag is set directly instead of through a press, and no release follows, so the pause
    // alone has to end it.
    game->settings.dragging_slider = SFX_SLIDER;
    take(PageAction::pause);
    EXPECT_EQ(game->settings.dragging_slider, NO_SLIDER);
    EXPECT_EQ(shown_screen(*game), Screen::settings) << "the panel stays open";
}

}  // namespace
