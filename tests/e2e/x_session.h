// The end-to-end tests' private X server: an Xvfb of its own with a window
// manager, the player's hands on it (XTest key presses and mouse clicks) and
// eyes (the windows on it and their contents). The programs it starts are
// described in processes.h, what it sees in image.h.
//
// The server repeats no held key: a key is down exactly as long as a test
// holds it, however few frames the game draws meanwhile.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "processes.h"

namespace e2e {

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

    // For a failure message: whether the server and the window manager still
    // run, and what the window manager wrote.
    std::string report();

private:
    // False with the reason in `why`; `give_up` when no display number would do.
    bool start_server(int display_number, std::string& why, bool& give_up);
    bool start_window_manager(std::string& why);
    bool window_manager_maps(std::string& why);
    void stop_window_manager();
    void stop_server();
    unsigned int keycode(const std::string& key_name);
    // Every window on the screen, the root first.
    std::vector<Window> all_windows();
    std::string title_of(Window window);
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

}  // namespace e2e
