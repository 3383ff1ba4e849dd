// The game's icon as Windows takes it: one .ico file with the picture at the
// sizes that the title bar, the taskbar, the Start menu and Explorer's views
// ask for. The Windows program carries it as its icon resource.
#pragma once

#include <string>

namespace asset_tools {

// Every size in the file, in pixels. The largest is stored as a PNG picture,
// the others as 32-bit bitmaps with alpha, which every version of Windows
// reads.
inline constexpr int WINDOWS_ICON_SIZES[] = {16, 24, 32, 48, 64, 256};
// Its place beside the icon theme's tree, under the same icon directory.
inline constexpr const char* WINDOWS_ICON_RELATIVE_PATH = "zarkovane.ico";

// Writes the .ico file under `icon_dir`: the pictures are ours, the file is
// packed by icoutils' icotool (which must be on the PATH). On a failure
// returns false and puts a one-line reason into `error`.
bool write_windows_icon(const std::string& icon_dir, std::string& error);

}  // namespace asset_tools
