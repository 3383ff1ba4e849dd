/*
 * Attaches a virtual joystick to SDL, keeps it open while it is plugged in, and feeds it button
 * and axis states. joystick_ doubles as the plugged-in flag: a constructor that fails leaves it
 * null, and so does unplug().
 */
#include "virtual_pad.h"

#include <gtest/gtest.h>

namespace test_support {

VirtualPad::VirtualPad() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
        ADD_FAILURE() << "a virtual pad needs SDL's joystick support started";
        return;
    }
    SDL_VirtualJoystickDesc description = virtual_pad_description();
    // SDL hands this pointer back to updated(), so the pad must stay at one address while
    // attached.
    description.userdata = this;
    description.Update = &VirtualPad::updated;
    const int index = SDL_JoystickAttachVirtualEx(&description);
    if (index < 0) {
        ADD_FAILURE() << "SDL_JoystickAttachVirtualEx: " << SDL_GetError();
        return;
    }
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) {
        ADD_FAILURE() << "SDL_JoystickOpen: " << SDL_GetError();
        // Without this the device would stay listed in SDL with no object to pull it out.
        SDL_JoystickDetachVirtual(index);
        return;
    }
    // Device indices shift as controllers come and go; the instance id does not, so device_index()
    // searches by it.
    id_ = SDL_JoystickInstanceID(joystick_);
}

VirtualPad::~VirtualPad() { unplug(); }

void SDLCALL VirtualPad::updated(void* self) {
    const VirtualPad* pad = static_cast<VirtualPad*>(self);
    // Calling an empty std::function would throw, here from inside SDL's update.
    if (pad->on_update_) {
        pad->on_update_();
    }
}

int VirtualPad::device_index() const {
    for (int i = 0; joystick_ != nullptr && i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
            return i;
        }
    }
    return -1;
}

void VirtualPad::press(SDL_GameControllerButton button) { set_button(button, true); }

void VirtualPad::release(SDL_GameControllerButton button) { set_button(button, false); }

void VirtualPad::set_button(SDL_GameControllerButton button, bool down) {
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for the failure.
    ASSERT_NE(joystick_, nullptr) << "the pad is not plugged in";
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED), 0)
        << SDL_GetError();
}

void VirtualPad::set_axis(SDL_GameControllerAxis axis, Sint16 value) {
    ASSERT_NE(joystick_, nullptr) << "the pad is not plugged in";
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, axis, value), 0) << SDL_GetError();
}

// SDL lets go of everything the pad held (a release for each button down, the
// axes back to the centre) and then announces the removal.
void VirtualPad::unplug() {
    // Lets the destructor run after an explicit unplug() without closing twice.
    if (joystick_ == nullptr) {
        return;
    }
    const int index = device_index();
    // The joystick is closed below even if it is no longer listed or the detach fails.
    if (index >= 0 && SDL_JoystickDetachVirtual(index) != 0) {
        ADD_FAILURE() << "SDL_JoystickDetachVirtual: " << SDL_GetError();
    }
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
}

}  // namespace test_support
