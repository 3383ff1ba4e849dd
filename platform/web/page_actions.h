// What the page asks of the game, besides the keys it holds down for the
// touch controls' moves and fire: the taps on the controls of each screen,
// and a pause when the page is hidden.
//
// Each action is done through the input the game already reads, put on SDL's
// event queue: the key the keyboard gives for it, or a click at the middle of
// the entry or button, taken from the layout that the game draws and clicks
// by. So a tap acts exactly as that key or click would, on every screen.
#pragma once

#include "game.h"

enum class PageAction {
    settings,            // in play: Escape, which opens the panel
    restart,             // the game-over screen's entries
    quit,
    game_over_settings,
    sfx_down,            // the panel: each volume a step down or up,
    sfx_up,              // by the arrows on its slider
    music_down,
    music_up,
    fullscreen,          // the panel's switch, Apply and Close
    apply,
    close,
    pause,  // the page is hidden (below)
};
inline constexpr int PAGE_ACTION_COUNT = static_cast<int>(PageAction::pause) + 1;

// The page's name for an action ("sfx-up"); nullptr past the last.
const char* page_action_name(int action);

// Queues the events that do `action`; false when SDL's queue refused one.
//
// `pause`: the page is hidden. What the player did before is taken first;
// then, in play, the game pauses with its own Escape, which opens the
// settings panel. On the game-over screen and in an open panel nothing
// changes. A slider held by a finger is let go.
bool take_page_action(Game& game, PageAction action);

// The screen the game shows, whose controls the page offers: play (the intro
// too), the game-over screen, or the settings panel over either.
enum class Screen { play, game_over, settings };
Screen shown_screen(const Game& game);
const char* screen_name(Screen screen);
