// The Windows installer's pictures, made from the game's icon: the banner in
// the corner of its pages' header, and the tall picture beside its welcome
// and finish pages. The installer script takes them as 24-bit bitmaps of the
// sizes its pages have at the usual 96 dots per inch.
#pragma once

#include <string>

namespace asset_tools {

struct InstallerPicture {
    const char* relative_path;  // under the icon directory
    int width;
    int height;
};

inline constexpr InstallerPicture INSTALLER_HEADER = {"installer-header.bmp", 150, 57};
inline constexpr InstallerPicture INSTALLER_WELCOME = {"installer-welcome.bmp", 164, 314};

// Writes both pictures under `icon_dir`. On a failure returns false and puts a
// one-line reason into `error`.
bool write_installer_pictures(const std::string& icon_dir, std::string& error);

}  // namespace asset_tools
