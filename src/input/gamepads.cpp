#include "input/gamepads.h"

#include <algorithm>
#include <iterator>

#include "input/controls.h"

static_assert(std::size(PAD_STICK) == 2, "one remembered side per stick axis");

void Gamepads::start() {
    // The subsystem opens nothing by itself: it queues an "added" event for
    // each controller already plugged in, which the dispatch then opens.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Gamepads::stop() {
    for (const Pad& pad : pads_) {
        SDL_GameControllerClose(pad.handle);
    }
    pads_.clear();
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started_ = false;
    }
}

void Gamepads::open(int device_index) {
    // A device that went away again before its event was read, or one that
    // SDL cannot map, is simply not opened.
    SDL_GameController* handle = SDL_GameControllerOpen(device_index);
    if (handle == nullptr) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    if (find(id) != nullptr) {
        // Announced twice: SDL counts the opens, so this one is given back.
        SDL_GameControllerClose(handle);
        return;
    }
    pads_.push_back({id, handle, {0, 0}});
}

void Gamepads::close(SDL_JoystickID id) {
    if (Pad* pad = find(id)) {
        SDL_GameControllerClose(pad->handle);
        pads_.erase(pads_.begin() + (pad - pads_.data()));
    }
}

Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
    const auto pad = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return pad == pads_.end() ? nullptr : &*pad;
}

SDL_Keycode Gamepads::stick_push(const SDL_ControllerAxisEvent& motion) {
    Pad* pad = find(motion.which);
    if (pad == nullptr) {
        return SDLK_UNKNOWN;
    }
    for (std::size_t i = 0; i < std::size(PAD_STICK); ++i) {
        if (PAD_STICK[i].axis != motion.axis) {
            continue;
        }
        const int side = stick_side(motion.value);
        const int before = pad->stick_sides[i];
        pad->stick_sides[i] = side;
        if (side == 0 || side == before) {
            return SDLK_UNKNOWN;
        }
        return side < 0 ? PAD_STICK[i].toward_min : PAD_STICK[i].toward_max;
    }
    return SDLK_UNKNOWN;
}

bool Gamepads::holds(SDL_Keycode key) const {
    for (const Pad& pad : pads_) {
        for (const PadButtonBinding& binding : PAD_BUTTONS) {
            if (binding.key == key && SDL_GameControllerGetButton(pad.handle, binding.button) != 0) {
                return true;
            }
        }
        for (const PadStickBinding& binding : PAD_STICK) {
            const int side = stick_side(SDL_GameControllerGetAxis(pad.handle, binding.axis));
            if ((side < 0 && binding.toward_min == key) || (side > 0 && binding.toward_max == key)) {
                return true;
            }
        }
    }
    return false;
}
