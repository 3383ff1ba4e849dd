// Writing the generated files: whole files and PNG pictures, each with the
// directories on its way made first, and PNG pictures in memory.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace asset_tools {

// Writes `bytes` as the whole file at `path`. On a failure returns false and
// puts a one-line reason into `error`.
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// Encodes `pixels` (rows from top to bottom, no padding, in the SDL pixel
// `format`) as a PNG picture into `png`. Errors as above.
bool encode_png(std::vector<std::uint8_t>& pixels, int width, int height, Uint32 format,
                std::vector<std::uint8_t>& png, std::string& error);

// Saves `pixels` as a PNG picture at `path`, as encode_png does. Errors as above.
bool write_png(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels, int width, int height,
               Uint32 format, std::string& error);

}  // namespace asset_tools
