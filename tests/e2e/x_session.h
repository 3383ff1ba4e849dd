// The end-to-end harness: a private X server with a window manager, the real
// game executable started on it, and the player's hands and eyes (XTest input,
// window captures).
//
// Everything a test starts is owned by an object here and stopped by its
// destructor, so a failing assertion never leaves a server or a game behind.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Seconds = std::chrono::seconds;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

std::string describe(const Rgb& color);

// A capture of a window's contents, one 0x00RRGGBB word per pixel.
class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Rgb at(int x, int y) const;
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    bool operator==(const Image& other) const {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }

    // Writes a PNG through SDL2_image; false (with the reason in `error`) on failure.
    bool save_png(const std::string& path, std::string& error) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// A window's icon as the window manager reads it: 0xAARRGGBB words, row by
// row, straight alpha.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct Geometry {
    int x = 0;  // position of the window's top-left pixel on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// An Xvfb server of its own, on a display number that no other server holds,
// with the Openbox window manager on it, and an Xlib connection for the test.
class XSession {
public:
    static constexpr int SCREEN_WIDTH = 1280;
    static constexpr int SCREEN_HEIGHT = 1024;

    // Check `ok()` afterwards: a server that cannot be started leaves `error()`.
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return display_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    // ":N", the value of DISPLAY for programs that should show up here.
    const std::string& display_name() const { return display_name_; }

    // The top-level window whose title is exactly `title`, if one is viewable.
    std::optional<Window> find_window(const std::string& title);
    std::optional<Geometry> geometry(Window window);
    std::vector<std::string> net_wm_state(Window window);
    // The first icon of the window's _NET_WM_ICON, if it has one.
    std::optional<Icon> net_wm_icon(Window window);
    // The window's contents as shown on the screen; nothing if the window
    // cannot be read (it has just been unmapped, for example).
    std::optional<Image> capture(Window window);

    // Real input through the XTest extension, as if from the keyboard and mouse.
    void key_down(const std::string& key_name);
    void key_up(const std::string& key_name);
    void tap_key(const std::string& key_name);
    // Moves the pointer to (x, y) inside `window`.
    void move_pointer(Window window, int x, int y);
    void button_down(int button = 1);
    void button_up(int button = 1);
    void click(Window window, int x, int y);
    // Releases every key and button this session holds down.
    void release_all();

    // What a window manager sends when the window's close button is pressed.
    void request_close(Window window);

private:
    // False with the reason in `why`; `give_up` when no display number would do.
    bool start_server(int display_number, std::string& why, bool& give_up);
    bool start_window_manager(std::string& why);
    void stop_window_manager();
    void stop_server();
    unsigned int keycode(const std::string& key_name);
    // The 32-bit items of the window's property `name` of `type`, at most
    // `max_items`; none when it has no such property.
    std::vector<unsigned long> property_items(Window window, const char* name, Atom type, long max_items);

    std::string error_;
    std::string display_name_;
    pid_t server_pid_ = -1;
    pid_t wm_pid_ = -1;
    Display* display_ = nullptr;
    TempDir logs_;
    std::vector<unsigned int> held_keys_;
    std::vector<int> held_buttons_;
};

// A whole command line, the program first (searched in PATH).
struct Program {
    std::vector<std::string> command;
};

// The real `zarkovane` executable, started as a player starts it: with its
// options, from a working directory, on the session's display. Standard output
// and standard error go to files that the test reads. A test may preload
// libraries of its own into it, add "NAME=value" settings to its environment
// and start it with one of its standard descriptors (0, 1 or 2) closed. The
// Windows game is started through wine.
class GameProcess {
public:
    GameProcess(const XSession& session, const std::vector<std::string>& arguments,
                const std::string& working_directory, const std::vector<std::string>& preload = {},
                const std::vector<std::string>& environment = {}, int closed_descriptor = -1);
    // Another program in the game's place, started the same way: the way a
    // player reaches the game (a shortcut, say), or what puts it there.
    GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                const std::vector<std::string>& environment = {});
    // Kills the game if it still runs and reaps it.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }
    bool running();
    // The exit status once the process has ended by itself within `bound`; a
    // process killed by a signal gives 128 + the signal number.
    std::optional<int> wait_for_exit(Seconds bound);
    // What the program wrote, each line ended by '\n' (a Windows program
    // ends them with "\r\n").
    std::string standard_output() const;
    std::string standard_error() const;
    // Both streams, for failure messages.
    std::string output_report() const;

private:
    GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                const std::vector<std::string>& preload, const std::vector<std::string>& environment,
                int closed_descriptor);
    void reap(int status);

    pid_t pid_ = -1;
    std::optional<int> exit_status_;
    std::string error_;
    TempDir output_dir_;
};

}  // namespace e2e
