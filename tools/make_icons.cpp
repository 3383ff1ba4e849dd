// Writes the game's icon: every PNG size and the SVG, in the desktop icon
// theme's layout, and beside them the Windows icon file and the Windows
// installer's pictures, under the directory
// given as the first argument (default "packaging/icons"); and the window's
// icon under the assets directory given as the second (default "assets"); and
// the web page's icons into the directory given as the third (default
// "platform/web/icons").
#include "icon.h"
#include "installer_pictures.h"
#include "windows_icon.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string icon_dir = argc > 1 ? argv[1] : "packaging/icons";
    const std::string assets_dir = argc > 2 ? argv[2] : "assets";
    const std::string web_icon_dir = argc > 3 ? argv[3] : "platform/web/icons";
    std::string error;
    if (!asset_tools::write_icons(icon_dir, error) || !asset_tools::write_windows_icon(icon_dir, error) ||
        !asset_tools::write_installer_pictures(icon_dir, error) ||
        !asset_tools::write_window_icon(assets_dir, error) || !asset_tools::write_web_icons(web_icon_dir, error)) {
        std::cerr << "make_icons: " << error << std::endl;
        return 1;
    }
    std::cout << "make_icons: wrote the icons under " << icon_dir << ", the window's icon under " << assets_dir
              << " and the web page's under " << web_icon_dir << std::endl;
    return 0;
}
