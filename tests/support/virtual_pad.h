// A game controller plugged in through SDL's virtual joystick, for tests that
// play with a gamepad where the machine has none.
//
// It is attached as SDL_JOYSTICK_TYPE_GAMECONTROLLER with its button and axis
// masks left empty. SDL 2.26 then gives it a controller mapping of its own:
// the valid buttons are numbered in the order of SDL_GameControllerButton and
// the axes in the order of SDL_GameControllerAxis, so joystick button i is
// controller button i and joystick axis i is controller axis i. The game sees
// an ordinary controller: an "added" event, then button and axis events.
//
// A new state reaches SDL at its next joystick update. SDL makes one at the
// first SDL_PollEvent after its queue has run empty, that is once per
// Game::handle_events: let the game handle its events between a press and
// the release, or SDL never sees the press.
#pragma once

#include <SDL.h>

#include <functional>
#include <utility>

namespace test_support {

// The pad as SDL is told of it: a game controller with the standard pad's
// fifteen buttons and six axes, masks left empty. The end-to-end tests'
// preloaded pad is described the same way.
inline SDL_VirtualJoystickDesc virtual_pad_description() {
    SDL_VirtualJoystickDesc description;
    SDL_zero(description);
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    description.name = "Zarkovane test pad";
    return description;
}

class VirtualPad {
public:
    // Plugs the pad in; needs SDL's joystick support started (a Game starts
    // it, or the test does with SDL_InitSubSystem).
    VirtualPad();
    // Pulls it out if it is still in. Must run before SDL_Quit, that is
    // before the Game that started SDL is destroyed.
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged_in() const { return joystick_ != nullptr; }
    SDL_JoystickID id() const { return id_; }
    // Where SDL lists the pad now; -1 once it is pulled out.
    int device_index() const;

    void press(SDL_GameControllerButton button);
    void release(SDL_GameControllerButton button);
    void set_button(SDL_GameControllerButton button, bool down);
    void set_axis(SDL_GameControllerAxis axis, Sint16 value);
    void unplug();

    // Runs `action` at each of SDL's joystick updates, that is once per pass
    // of the game's event loop: a clock inside the game's own loop, for a
    // test that must act after the loop has made a pass or two.
    void on_every_update(std::function<void()> action) { on_update_ = std::move(action); }

private:
    static void SDLCALL updated(void* self);

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
    std::function<void()> on_update_;
};

}  // namespace test_support
