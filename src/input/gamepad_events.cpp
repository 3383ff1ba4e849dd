// The gamepad's part of the event dispatch: controllers plugged in and out,
// and buttons and stick pushes turned into the keys they stand for, which
// then take the keyboard's own steps.
#include "game.h"
#include "input/controls.h"
#include "input/held.h"

void Game::handle_gamepad_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            gamepads.open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            gamepads.close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            const SDL_Keycode key = key_for_pad_button(event.cbutton.button);
            if (key != SDLK_UNKNOWN) {
                handle_key_press(key);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONUP:
            // The pad's own state already shows the button up, so a second
            // pad still holding fire counts as well as the keyboard.
            if (is_fire_key(key_for_pad_button(event.cbutton.button))) {
                handle_fire_release(is_held(HeldControl::fire, HeldOn::keyboard_or_pads, gamepads));
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const SDL_Keycode key = gamepads.stick_push(event.caxis);
            if (key != SDLK_UNKNOWN) {
                handle_key_press(key);
            }
            break;
        }
        default:
            break;
    }
}
