/*
 * Centres the settings panel and the game-over box in the window and places their controls at
 * fixed offsets from each top-left corner, so moving a corner moves everything.
 */
#include "layout.h"

#include "game.h"

SettingsPanelLayout settings_panel_layout() {
    // A window 800 wide gives px = 200.
    const int px = (SCREEN_WIDTH - 400) / 2;
    const int py = (SCREEN_HEIGHT - 320) / 2;
    return {
        {px, py, 400, 320},
        {px + 30, py + 95, 300, 24},
        {px + 30, py + 175, 300, 24},
        {px + 20, py + 220, 140, 28},
        {px + 70, py + 260, 120, 45},
        {px + 210, py + 260, 120, 45},
    };
}

GameOverLayout game_over_layout() {
    const int gx = (SCREEN_WIDTH - 450) / 2;
    const int gy = (SCREEN_HEIGHT - 280) / 2;
    return {
        {gx, gy, 450, 280},
        {
            {gx + 75, gy + 150, 140, 45},
            {gx + 235, gy + 150, 140, 45},
            {gx + 145, gy + 210, 160, 45},
        },
    };
}

// With x = 5 and w = 10, 15 still counts and 16 does not.
bool point_in_rect(int x, int y, const SDL_Rect& rect) {
    return rect.x <= x && x <= rect.x + rect.w && rect.y <= y && y <= rect.y + rect.h;
}
