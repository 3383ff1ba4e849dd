// Whether the player holds a control now, on the keyboard or on a gamepad.
//
// Some input is read as state rather than as events: the arrows by each
// simulation step, R and Q by the main loop, and the fire keys whenever one
// of them is let go (fire still held elsewhere keeps the ship firing). All
// of it is answered here.
#pragma once

#include "input/gamepads.h"

enum class HeldControl { left, right, fire, restart, quit };

// Where to look.
enum class HeldOn { keyboard, pads, keyboard_or_pads };

// On the keyboard the arrows, R and Q count where they lie (by scan code),
// and the fire keys where the current layout puts them (by key code), as
// the event dispatch compares keys. On a pad a control is held through any
// button or stick push that acts as its key (controls.h); no button acts as R.
bool is_held(HeldControl control, HeldOn on, const Gamepads& pads);
