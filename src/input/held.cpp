/*
 * Answers whether a control is held by turning it into keys and looking those up in SDL's keyboard
 * state, in the pads, or in both. is_held() picks the sources and stops at the first that says
 * yes. The keyboard side reads the state SDL last gathered, so events must be pumped for its
 * answer to change.
 */
#include "input/held.h"

#include <algorithm>
#include <iterator>

#include "input/controls.h"

namespace {
bool keyboard_holds(HeldControl control) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    switch (control) {
        case HeldControl::left:
            return keys[SDL_SCANCODE_LEFT] != 0;
        case HeldControl::right:
            return keys[SDL_SCANCODE_RIGHT] != 0;
        case HeldControl::restart:
            return keys[SDL_SCANCODE_R] != 0;
        case HeldControl::quit:
            return keys[SDL_SCANCODE_Q] != 0;
        case HeldControl::fire:
            // FIRE_KEYS holds key codes, but SDL's array is indexed by scan code, so each key is
            // translated first.
            return std::any_of(std::begin(FIRE_KEYS), std::end(FIRE_KEYS),
                               [keys](SDL_Keycode key) { return keys[SDL_GetScancodeFromKey(key)] != 0; });
    }
    return false;
}

bool pads_hold(HeldControl control, const Gamepads& pads) {
    switch (control) {
        case HeldControl::left:
            return pads.holds(SDLK_LEFT);
        case HeldControl::right:
            return pads.holds(SDLK_RIGHT);
        case HeldControl::restart:
            return pads.holds(SDLK_r);
        case HeldControl::quit:
            return pads.holds(SDLK_q);
        case HeldControl::fire:
            return std::any_of(std::begin(FIRE_KEYS), std::end(FIRE_KEYS),
                               [&pads](SDL_Keycode key) { return pads.holds(key); });
    }
    return false;
}
}  // namespace

bool is_held(HeldControl control, HeldOn on, const Gamepads& pads) {
    return (on != HeldOn::pads && keyboard_holds(control)) || (on != HeldOn::keyboard && pads_hold(control, pads));
}
