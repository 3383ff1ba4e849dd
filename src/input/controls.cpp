/*
 * Turns raw key, button and stick values into the game's commands by checking them against the
 * tables and dead zone of controls.h.
 */
#include "input/controls.h"

#include <algorithm>
#include <iterator>

bool is_fire_key(SDL_Keycode key) {
    return std::find(std::begin(FIRE_KEYS), std::end(FIRE_KEYS), key) != std::end(FIRE_KEYS);
}

SDL_Keycode key_for_pad_button(Uint8 button) {
    for (const PadButtonBinding& binding : PAD_BUTTONS) {
        if (binding.button == button) {
            return binding.key;
        }
    }
    return SDLK_UNKNOWN;
}

int stick_side(Sint16 value) {
    // Both comparisons are strict: exactly -8192 or 8192 still counts as rest.
    if (value < -STICK_DEAD_ZONE) {
        return -1;
    }
    return value > STICK_DEAD_ZONE ? 1 : 0;
}
