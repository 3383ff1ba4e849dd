#include "input/controls.h"

#include <algorithm>
#include <iterator>

bool is_fire_key(SDL_Keycode key) {
    return std::find(std::begin(FIRE_KEYS), std::end(FIRE_KEYS), key) != std::end(FIRE_KEYS);
}

// The keyboard state is kept by scan code; the fire keys are keys of the
// current layout, so each is looked up where the layout puts it.
bool keyboard_holds_fire() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return std::any_of(std::begin(FIRE_KEYS), std::end(FIRE_KEYS),
                       [keys](SDL_Keycode key) { return keys[SDL_GetScancodeFromKey(key)] != 0; });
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
    if (value < -STICK_DEAD_ZONE) {
        return -1;
    }
    return value > STICK_DEAD_ZONE ? 1 : 0;
}
