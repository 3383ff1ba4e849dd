// The game controllers that are plugged in, and what they hold.
//
// A controller is opened when SDL announces it, at start-up for those already
// plugged in and later for each one plugged in during play, and closed when it
// is pulled out. stop() closes the rest; it must run before SDL_Quit, which
// frees what the handles point to.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

class Gamepads {
public:
    Gamepads() = default;
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's controller support on its own. Where it is missing or
    // fails, the game is played with the keyboard and mouse as ever, and
    // nothing is said about it.
    void start();
    // Closes every controller still open and stops the controller support.
    void stop();

    // SDL_CONTROLLERDEVICEADDED names a device index, SDL_CONTROLLERDEVICEREMOVED
    // an instance id. A controller already open is not opened twice.
    void open(int device_index);
    void close(SDL_JoystickID id);
    std::size_t count() const { return pads_.size(); }

    // For a motion of the left stick: the arrow key it gives when it has just
    // been pushed past the dead zone, once per push; SDLK_UNKNOWN otherwise.
    SDL_Keycode stick_push(const SDL_ControllerAxisEvent& motion);

    // Whether any controller now holds a button, or its left stick past the
    // dead zone, that stands for `key`.
    bool holds(SDL_Keycode key) const;

private:
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* handle;
        int stick_sides[2];  // per axis of the left stick: -1, 0 or +1 at the last motion
    };
    Pad* find(SDL_JoystickID id);

    std::vector<Pad> pads_;
    bool started_ = false;
};
