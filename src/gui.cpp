// Text, the game-over screen and the settings panel.
//
// Nothing is cached: every text is rasterised anew on every call. The panel
// and the game-over box take their rectangles from the same layout as the
// event handling, so what is drawn is exactly what reacts to the mouse.
#include "gui.h"

#include <iostream>
#include <string>

#include "game.h"
#include "layout.h"

namespace {
// The renderer keeps the draw colour between calls, so each helper sets its own first and callers
// restore nothing.
void set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

void fill(SDL_Renderer* renderer, const SDL_Rect& rect, SDL_Color color) {
    set_color(renderer, color);
    SDL_RenderFillRect(renderer, &rect);
}

void outline(SDL_Renderer* renderer, const SDL_Rect& rect, SDL_Color color) {
    set_color(renderer, color);
    SDL_RenderDrawRect(renderer, &rect);
}

// A negative amount grows the rectangle: -3 moves the corner 3 pixels up and left and adds 6 to
// width and height.
SDL_Rect inset(const SDL_Rect& rect, int by) { return {rect.x + by, rect.y + by, rect.w - 2 * by, rect.h - 2 * by}; }

// The alpha thins a colour only while the renderer's draw blend mode blends; these helpers leave
// that mode as they find it.
SDL_Color with_alpha(SDL_Color color, Uint8 alpha) { return {color.r, color.g, color.b, alpha}; }

// With blending, alpha 150 of 255 leaves about 41 percent of the picture underneath, and the
// panel's 180 about 29.
constexpr SDL_Color DIM_GAME_OVER = {0, 0, 0, 150};
constexpr SDL_Color DIM_SETTINGS = {0, 0, 0, 180};
constexpr SDL_Color TITLE_SHADOW = {255, 50, 50, 150};
}  // namespace

void Game::draw_text(const std::string& text, int x, int y, SDL_Color color) {
    draw_text_with(font, text, x, y, color, false, true);
}

void Game::draw_text_centered(const std::string& text, int x, int y, SDL_Color color) {
    draw_text_with(font, text, x, y, color, true, false);
}

void Game::draw_text_small(const std::string& text, int x, int y, SDL_Color color) {
    draw_text_with(small_font, text, x, y, color, false, false);
}

void Game::draw_text_small_centered(const std::string& text, int x, int y, SDL_Color color) {
    draw_text_with(small_font, text, x, y, color, true, false);
}

// Centred text puts the odd pixel of an odd width right of x.
void Game::draw_text_with(TTF_Font* text_font, const std::string& text, int x, int y, SDL_Color color,
                          bool centered, bool report_failures) {
    // Without a font the text is skipped and the rest of the screen is still drawn. Only
    // draw_text() asks for the warnings; the other three wrappers fail silently.
    if (text_font == nullptr) {
        if (report_failures) {
            std::cout << "Warning: Font is null, cannot render text" << std::endl;
        }
        return;
    }
    // SDL_ttf reads this string as Latin-1, so UTF-8 bytes beyond ASCII would come out as other
    // characters.
    SDL_Surface* surface = TTF_RenderText_Solid(text_font, text.c_str(), color);
    if (surface == nullptr) {
        if (report_failures) {
            std::cout << "Warning: Failed to render text surface: " << SDL_GetError() << std::endl;
        }
        return;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture == nullptr) {
        SDL_FreeSurface(surface);
        return;
    }
    // Centring is horizontal only: y is the top of the text either way. A text 101 pixels wide
    // centred on 400 starts at 350.
    const SDL_Rect destination = {centered ? x - surface->w / 2 : x, y, surface->w, surface->h};
    SDL_RenderCopy(renderer, texture, nullptr, &destination);
    // Both are made anew by each call, so skipping either release would leak on every frame.
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(surface);
}

void Game::draw_game_over_screen() {
    const GameOverLayout layout = game_over_layout();
    const SDL_Rect& box = layout.box;
    const int middle = SCREEN_WIDTH / 2;

    // Painting order is stacking order: the dimming goes over whatever the frame already holds,
    // then the box, then its borders and text.
    fill(renderer, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, DIM_GAME_OVER);
    fill(renderer, box, UI_BG_COLOR);
    outline(renderer, box, UI_BORDER_COLOR);
    outline(renderer, inset(box, -3), with_alpha(UI_BORDER_COLOR, 80));

    draw_text_centered("GAME OVER", middle, box.y + 30, TITLE_SHADOW);
    draw_text_centered("GAME OVER", middle, box.y + 28, RED);
    draw_text_centered("Final Score: " + std::to_string(score), middle, box.y + 90, UI_TEXT_COLOR);

    // k picks the label, the rectangle and the highlight alike, so the labels follow the
    // GAME_OVER_ codes. A missing one would be a null pointer, from which no std::string can be
    // built.
    constexpr const char* LABELS[GAME_OVER_ENTRY_COUNT] = {"[R] Restart", "[Q] Quit", "[ESC] Settings"};
    for (int k = 0; k < GAME_OVER_ENTRY_COUNT; ++k) {
        const SDL_Rect& entry = layout.entries[k];
        const bool highlighted = settings.game_over_selection == k;
        fill(renderer, entry, highlighted ? UI_BUTTON_HOVER : UI_BUTTON_COLOR);
        outline(renderer, entry, with_alpha(UI_BORDER_COLOR, 200));
        if (highlighted) {
            outline(renderer, inset(entry, 2), UI_BORDER_COLOR);
        }
        draw_text_small_centered(LABELS[k], entry.x + entry.w / 2, entry.y + 8, WHITE);
    }
}

void Game::draw_settings_panel() {
    const SettingsPanelLayout layout = settings_panel_layout();
    const SDL_Rect& panel = layout.panel;
    const int px = panel.x;
    const int py = panel.y;

    fill(renderer, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, DIM_SETTINGS);
    fill(renderer, panel, UI_BG_COLOR);
    outline(renderer, panel, UI_BORDER_COLOR);
    outline(renderer, inset(panel, 3), with_alpha(UI_BORDER_COLOR, 100));
    draw_text_centered("SETTINGS", SCREEN_WIDTH / 2, py + 20, with_alpha(UI_BORDER_COLOR, 120));
    draw_text_centered("SETTINGS", SCREEN_WIDTH / 2, py + 18, UI_BORDER_COLOR);

    draw_text_small("SFX Volume", px + 20, py + 70, UI_TEXT_COLOR);
    draw_slider(layout.sfx_track, settings.sfx_percent, settings.sfx_slider_hover);
    draw_text_small(std::to_string(settings.sfx_percent) + "%", px + 340, py + 99, UI_TEXT_COLOR);

    draw_text_small("Music Volume", px + 20, py + 150, UI_TEXT_COLOR);
    draw_slider(layout.music_track, settings.music_percent, settings.music_slider_hover);
    draw_text_small(std::to_string(settings.music_percent) + "%", px + 340, py + 179, UI_TEXT_COLOR);

    draw_button(layout.apply_button, FOCUS_APPLY, settings.apply_hover);
    // The labels are placed by offsets from the panel's corner, not from the button rectangles, so
    // a button moved in the layout needs its label moved here too.
    draw_text_small_centered("Apply", px + 130, py + 268, WHITE);
    draw_button(layout.close_button, FOCUS_CLOSE, settings.close_hover);
    draw_text_small_centered("Close", px + 270, py + 268, WHITE);
    draw_button(layout.fullscreen_row, FOCUS_FULLSCREEN, settings.fullscreen_hover);

    const SDL_Rect check_box = {px + 25, py + 225, 18, 18};
    fill(renderer, check_box, UI_SLIDER_BG);
    outline(renderer, check_box, with_alpha(UI_BORDER_COLOR, 200));
    if (settings.fullscreen) {
        set_color(renderer, UI_SLIDER_FILL);
        // The tick runs from (4, 9) inside the 18-pixel box down to (9, 14) and up to (14, 4), so
        // it stays clear of the border.
        SDL_RenderDrawLine(renderer, px + 29, py + 234, px + 34, py + 239);
        SDL_RenderDrawLine(renderer, px + 34, py + 239, px + 39, py + 229);
    }
    draw_text_small("Fullscreen", px + 50, py + 222, UI_TEXT_COLOR);

    // The keyboard focus on a slider is a frame around its track, over the knob.
    if (settings.selected_option == FOCUS_SFX_SLIDER) {
        outline(renderer, layout.sfx_track, UI_BORDER_COLOR);
    } else if (settings.selected_option == FOCUS_MUSIC_SLIDER) {
        outline(renderer, layout.music_track, UI_BORDER_COLOR);
    }
}

// The knob shows only the hover; the focus is drawn around the track.
void Game::draw_slider(const SDL_Rect& track, int percent, bool hover) {
    fill(renderer, track, UI_SLIDER_BG);
    outline(renderer, track, with_alpha(UI_BORDER_COLOR, 80));
    // Multiplying first keeps the integer result: 35 percent of a 300-pixel track gives 10500 /
    // 100 = 105, while 35 / 100 would be 0. Percent is not clamped here and must arrive within 0
    // to 100.
    const int filled = percent * track.w / 100;
    fill(renderer, {track.x, track.y, filled, track.h}, UI_SLIDER_FILL);
    // The knob is centred on the end of the filled part, so at 0 and at 100 percent 12 pixels of
    // it stick out beyond the track.
    const SDL_Rect knob = {track.x + filled - 12, track.y - 2, 24, track.h + 4};
    fill(renderer, knob, hover ? UI_BUTTON_HOVER : UI_SLIDER_KNOB);
    outline(renderer, knob, with_alpha(WHITE, 80));
}

// Focus and hover share the brighter fill; the inner frame marks focus alone, so the two can be
// told apart when they rest on different buttons.
void Game::draw_button(const SDL_Rect& rect, int focus_index, bool hover) {
    const bool focused = settings.selected_option == focus_index;
    fill(renderer, rect, focused || hover ? UI_BUTTON_HOVER : UI_BUTTON_COLOR);
    outline(renderer, rect, with_alpha(UI_BORDER_COLOR, 200));
    if (focused) {
        outline(renderer, inset(rect, 2), UI_BORDER_COLOR);
    }
}
