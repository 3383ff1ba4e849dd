// The star-field background picture, painted from a fixed seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asset_tools {

inline constexpr int STARFIELD_WIDTH = 800;
inline constexpr int STARFIELD_HEIGHT = 600;
inline constexpr const char* STARFIELD_RELATIVE_PATH = "images/stars_background.png";

// The picture as 8-bit RGB triples, rows from top to bottom, no padding.
std::vector<std::uint8_t> render_starfield();

// Saves the picture as a PNG under `asset_dir` (creating "images/" as
// needed). On a failure returns false and puts a one-line reason into `error`.
bool write_starfield(const std::string& asset_dir, std::string& error);

}  // namespace asset_tools
