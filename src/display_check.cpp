#include "display_check.h"

#include <SDL.h>

namespace {
// SDL's drivers that draw into memory only, by the names SDL gives them.
constexpr const char* UNSEEN_DRIVERS[] = {"offscreen", "dummy", "evdev"};
}  // namespace

bool found_a_display() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked != nullptr && *asked != '\0') || driver == nullptr) {
        return true;
    }
    for (const char* unseen : UNSEEN_DRIVERS) {
        if (SDL_strcmp(driver, unseen) == 0) {
            SDL_SetError("no display was found (only SDL's %s video driver started, which shows nothing)", driver);
            return false;
        }
    }
    return true;
}
