/*
 * Loads the icon, hands it to the window and puts SDL's error text back.
 */
#include "window_icon.h"

#include <string>

#include "asset_files.h"

namespace {
constexpr const char* WINDOW_ICON_PATH = "assets/images/icon.png";
}  // namespace

void show_window_icon(SDL_Window* window) {
    // Copied, since SDL reuses its buffer for later errors.
    const std::string error_before = SDL_GetError();
    SDL_Surface* icon = load_image_file(WINDOW_ICON_PATH);
    if (icon != nullptr) {
        // SDL keeps a copy of its own.
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    // The "%s" keeps percent signs in the text from being read as formats.
    SDL_SetError("%s", error_before.c_str());
}
