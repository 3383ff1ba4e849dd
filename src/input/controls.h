// What the keyboard's fire keys are, and what each gamepad button and the
// left stick stand for.
//
// A gamepad gives the same commands as the keyboard: every button the game
// uses acts as one key, and the event dispatch feeds it to the same steps as
// that key. The dispatch, the held-state checks of the update and the main
// loop, and the README's controls table all follow these tables.
#pragma once

#include <SDL.h>

// Fire while held: a press starts the fire, a release stops it.
inline constexpr SDL_Keycode FIRE_KEYS[] = {SDLK_SPACE, SDLK_RETURN, SDLK_LCTRL, SDLK_RCTRL};

bool is_fire_key(SDL_Keycode key);

struct PadButtonBinding {
    SDL_GameControllerButton button;
    SDL_Keycode key;   // the key the button acts as
    const char* name;  // the button as the README's controls table names it
};

inline constexpr PadButtonBinding PAD_BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN, "A"},
    {SDL_CONTROLLER_BUTTON_START, SDLK_ESCAPE, "Start"},
    {SDL_CONTROLLER_BUTTON_BACK, SDLK_q, "Back"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP, "D-pad"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN, "D-pad"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT, "D-pad"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT, "D-pad"},
};

// Back, which acts as Q, sits beside Start on most pads: it quits only once
// it has been held for a second. The second is counted as the game counts
// all its time, in passes of the main loop: 60 of them in a row, about a
// second at the loop's pace (at most some 62 passes a second, each pausing
// 16 ms; fewer, and so a little longer, when passes take longer). Q on the
// keyboard quits at once.
inline constexpr int PAD_QUIT_HOLD_PASSES = 60;

// The key a button acts as; SDLK_UNKNOWN for a button the game does not use.
SDL_Keycode key_for_pad_button(Uint8 button);

// An axis of the left stick acts as the arrow key on the side it is pushed to.
struct PadStickBinding {
    SDL_GameControllerAxis axis;
    SDL_Keycode toward_min;  // pushed left or up (negative values)
    SDL_Keycode toward_max;  // pushed right or down (positive values)
    const char* name;
};

inline constexpr PadStickBinding PAD_STICK[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, SDLK_LEFT, SDLK_RIGHT, "left stick"},
    {SDL_CONTROLLER_AXIS_LEFTY, SDLK_UP, SDLK_DOWN, "left stick"},
};

// A stick counts as pushed only past a quarter of its travel (32768 either
// way), so a worn stick resting a little off centre neither steers the ship
// nor moves a selection.
inline constexpr int STICK_DEAD_ZONE = 8192;

// -1 pushed toward the negative end, +1 toward the positive end, 0 at rest.
int stick_side(Sint16 value);
