// Whether there is a display to show the game on.
//
// With no display to reach (no DISPLAY, or one that no server answers), SDL
// quietly falls back to a video driver that draws into memory and shows
// nothing, and the game would run unseen until it is killed. A driver asked
// for by name (SDL_VIDEODRIVER, as the tests ask for "dummy") is taken as
// meant, whatever it shows.
#pragma once

// False, with the reason set as SDL's error, when SDL's video runs on a driver
// that shows nothing and nobody asked for it. Called once SDL's video is up.
bool found_a_display();
