// The game's icon: the green ship under one enemy with its two black eyes,
// firing at it, on a dark tile of night sky. The same list of shapes is
// rasterised into the PNG sizes and written out as the scalable SVG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asset_tools {

// The PNG sizes of the desktop's icon theme, in pixels.
inline constexpr int ICON_SIZES[] = {32, 48, 64, 128, 256};
// The SVG's own coordinate range, 0 to this on both axes.
inline constexpr int ICON_DESIGN_SIZE = 256;
inline constexpr const char* ICON_SVG_RELATIVE_PATH = "hicolor/scalable/apps/zarkovane.svg";

// The icon the game gives its window, one of the game's assets: its size, and
// its place under the assets directory.
inline constexpr int WINDOW_ICON_SIZE = 64;
inline constexpr const char* WINDOW_ICON_RELATIVE_PATH = "images/icon.png";

// The web page's icons, named in its manifest: the picture at these sizes,
// and a maskable one, whose sky fills the whole square and whose figures lie
// within the middle circle (this part of the side across) that every mask a
// phone cuts keeps whole.
inline constexpr int WEB_ICON_SIZES[] = {192, 512};
inline constexpr int WEB_MASKABLE_ICON_SIZE = 512;
inline constexpr double MASKABLE_SAFE_DIAMETER = 0.8;
inline constexpr const char* WEB_MASKABLE_ICON_RELATIVE_PATH = "icon-maskable-512.png";

// "hicolor/<size>x<size>/apps/zarkovane.png", the theme's place for one size.
std::string icon_png_relative_path(int size);

// "icon-<size>.png", the web page's icon of one size.
std::string web_icon_relative_path(int size);

// The icon at `size` by `size` pixels as 8-bit RGBA, straight (not
// premultiplied) alpha, rows from top to bottom, no padding.
std::vector<std::uint8_t> render_icon(int size);

// The maskable icon, in the same form.
std::vector<std::uint8_t> render_maskable_icon(int size);

// The scalable icon, a complete SVG document.
std::string icon_svg();

// Writes every PNG size and the SVG under `icon_dir`, in the theme's layout
// (creating the directories as needed). On a failure returns false and puts a
// one-line reason into `error`.
bool write_icons(const std::string& icon_dir, std::string& error);

// Writes the window's icon under `assets_dir`. Errors as above.
bool write_window_icon(const std::string& assets_dir, std::string& error);

// Writes the web page's icons, the maskable one too, into `web_icon_dir`.
// Errors as above.
bool write_web_icons(const std::string& web_icon_dir, std::string& error);

}  // namespace asset_tools
