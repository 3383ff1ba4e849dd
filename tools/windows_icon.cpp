#include "windows_icon.h"

#include <SDL.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "asset_file.h"
#include "icon.h"

extern char** environ;

namespace asset_tools {

namespace {

namespace fs = std::filesystem;

constexpr int PNG_FROM_SIZE = 256;

// Runs `arguments` (the program first, looked up on the PATH, no shell) and
// waits for it. True when it exits with status 0.
bool run(const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        error = arguments[0] + ": " + std::strerror(spawned) + " (Debian package icoutils)";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = arguments[0] + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = arguments[0] + " failed";
        return false;
    }
    return true;
}

// A fresh directory of our own under the system's temporary directory,
// removed with everything in it when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::error_code ignored;
        std::string pattern = (fs::temp_directory_path(ignored) / "zarkovane-ico-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

// The alpha threshold 0 sets a bitmap's mask (for whatever still draws
// without alpha) exactly where the picture is fully transparent.
bool write_windows_icon(const std::string& icon_dir, std::string& error) {
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        error = std::string("no temporary directory: ") + std::strerror(errno);
        return false;
    }
    const fs::path ico = fs::path(icon_dir) / WINDOWS_ICON_RELATIVE_PATH;
    std::error_code made;
    fs::create_directories(ico.parent_path(), made);
    std::vector<std::string> icotool = {"icotool", "--create", "--alpha-threshold=0", "--output=" + ico.string()};
    for (const int size : WINDOWS_ICON_SIZES) {
        std::vector<std::uint8_t> pixels = render_icon(size);
        const fs::path png = scratch.path() / (std::to_string(size) + ".png");
        if (!write_png(png, pixels, size, size, SDL_PIXELFORMAT_RGBA32, error)) {
            return false;
        }
        icotool.push_back(size >= PNG_FROM_SIZE ? "--raw=" + png.string() : png.string());
    }
    return run(icotool, error);
}

}  // namespace asset_tools
