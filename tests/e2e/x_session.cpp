/*
 * Runs a private X display for the tests, and reads and drives the windows on it over a single
 * Xlib connection. The constructor starts Xvfb, connects, checks for XTEST, turns key repeat off
 * and starts openbox, in that order; a failed step leaves its reason in error_ and ends the setup.
 * Protocol errors land in last_x_error, which the queries that depend on it clear first and check
 * afterwards. Input goes through XTEST, and what is pressed is remembered in held_keys_ and
 * held_buttons_, so that the destructor can release it before it stops openbox and then the
 * server.
 */
#include "x_session.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);
// Applies to each wait on its own (the server's ready line, openbox's announcement, the probe
// window), not to the start as a whole.
constexpr Seconds SERVER_START_BOUND{60};

// Xlib's default handler ends the process on any protocol error. A window can
// vanish between two requests (the game is quitting), so errors are recorded
// and the request that caused one reports failure instead.
int last_x_error = 0;
// Xlib calls this when it reads the error from the connection, which can be well after the request
// was made. A request without a reply therefore needs an XSync before last_x_error says anything
// about it. Handler and variable are shared by the whole process, and only the latest error is
// kept.
int record_x_error(Display*, XErrorEvent* event) {
    last_x_error = event->error_code;
    return 0;
}

// One colour channel of an XImage pixel, scaled to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // Without a set bit in the mask, the loop below would find no end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    // For a green mask of 0x7E0, shift is 5 and max is 63: a field of 63 gives 255, and a field of
    // 32 gives 32 * 255 / 63 = 129, rounded down.
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255UL / max);
}

}  // namespace

XSession::XSession() {
    if (logs_.path().empty()) {
        error_ = "cannot create a temporary directory";
        return;
    }
    // Installed before the first connection, so that no request runs under the default handler.
    XSetErrorHandler(record_x_error);
    // A number derived from the process id, then the next ones: a display
    // whose lock or socket exists belongs to someone else, and Xvfb itself
    // refuses a number that another server took in the meantime.
    const int base = 200 + static_cast<int>(getpid() % 700);
    std::string reasons;
    // Process id 12345 gives 200 + 445 = 645, so the numbers 645 to 708 are tried. Test processes
    // running side by side mostly begin at different numbers.
    for (int n = base; n < base + 64; ++n) {
        const std::string number = std::to_string(n);
        if (path_exists("/tmp/.X" + number + "-lock") || path_exists("/tmp/.X11-unix/X" + number)) {
            continue;
        }
        std::string why;
        bool give_up = false;
        if (start_server(n, why, give_up)) {
            break;
        }
        reasons += "\n  :" + number + ": " + why;
        // Set when Xvfb could not be run at all; the other numbers would fail in the same way.
        if (give_up) {
            break;
        }
    }
    // start_server leaves display_ set only on success, so this covers both a loop that ran out
    // and one that gave up.
    if (display_ == nullptr) {
        error_ = "could not start Xvfb on any free display" + reasons;
        return;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        error_ = "the X server has no XTEST extension";
        return;
    }
    // A key is down exactly as long as a test holds it. With the server's
    // auto-repeat, a key held past its delay would be pressed again and
    // again, as often as the clock says, however few frames the game drew
    // meanwhile (a slow one under wine on a busy machine).
    XKeyboardControl no_repeat{};
    no_repeat.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(display_, KBAutoRepeatMode, &no_repeat);
    XKeyboardState keyboard{};
    // The change request has no reply of its own, so the setting is read back to learn whether the
    // server took it.
    XGetKeyboardControl(display_, &keyboard);
    if (keyboard.global_auto_repeat != AutoRepeatModeOff) {
        error_ = "the X server still repeats held keys";
        return;
    }
    std::string why;
    if (!start_window_manager(why)) {
        error_ = "could not start the window manager: " + why;
    }
}

// The order matters: releasing input needs the open connection, and openbox is itself a client of
// the server, so it goes first. Both stop calls also cope with a setup that ended early, because
// stop_process ignores a process id that is not positive.
XSession::~XSession() {
    if (display_ != nullptr) {
        release_all();
    }
    stop_window_manager();
    stop_server();
}

bool XSession::start_server(int display_number, std::string& why, bool& give_up) {
    int ready_pipe[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile. spawn clears the flag
    // for the write end in the Xvfb child only, where the descriptor keeps the number given after
    // -displayfd.
    if (pipe2(ready_pipe, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return false;
    }
    const std::string name = ":" + std::to_string(display_number);
    const std::string log = logs_.path() + "/xvfb" + std::to_string(display_number) + ".log";
    const std::vector<std::string> argv = {
        "Xvfb", name, "-screen", "0", std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24",
        "-nolisten", "tcp", "-noreset", "-displayfd", std::to_string(ready_pipe[1])};
    const pid_t pid = spawn(argv, environment_with({}, {}), "", log, log, ready_pipe[1], why);
    // The child must hold the only write end. With this copy open, the read below would not see
    // the end of the pipe when Xvfb exits.
    close(ready_pipe[1]);
    if (pid < 0) {
        close(ready_pipe[0]);
        return false;
    }

    // Xvfb writes the display number to the pipe once it accepts clients; it
    // closes the pipe without a word when it gives up.
    std::string announced;
    const auto deadline = Clock::now() + SERVER_START_BOUND;
    bool ended = false;
    while (!ended && announced.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd waiting{ready_pipe[0], POLLIN, 0};
        // The short timeout brings the loop back to its deadline check even if Xvfb stays silent.
        if (poll(&waiting, 1, 100) > 0) {
            char buffer[32];
            const ssize_t got = read(ready_pipe[0], buffer, sizeof buffer);
            if (got > 0) {
                announced.append(buffer, static_cast<size_t>(got));
            } else {
                // A read of 0 bytes means that the write end is closed, which happens when Xvfb
                // exits or fails to run.
                ended = true;
            }
        }
    }
    close(ready_pipe[0]);
    // Only a whole line counts as ready, since the number may arrive in pieces.
    if (announced.find('\n') == std::string::npos) {
        int status = 0;
        if (ended && waitpid(pid, &status, 0) == pid) {
            // 127 is the status spawn's child exits with when execvpe fails, so it stands for a
            // program that could not be run rather than for a server that refused this display.
            const bool not_run = WIFEXITED(status) && WEXITSTATUS(status) == 127;
            why = not_run ? "Xvfb could not be run (Debian package xvfb)" : "Xvfb gave up: " + read_file(log);
            give_up = not_run;
        } else {
            // Silent until the deadline, the server may still be running; it has to be ended here
            // because server_pid_ does not hold it yet.
            stop_process(pid);
            why = "Xvfb did not become ready: " + read_file(log);
        }
        return false;
    }
    // Stored before connecting, so that stop_server can end this process if XOpenDisplay fails. It
    // also resets the id, and the next number starts afresh.
    server_pid_ = pid;
    display_name_ = name;
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr) {
        why = "cannot connect to " + name;
        stop_server();
        return false;
    }
    return true;
}

// Openbox, so that the game meets what a player's desktop gives it: window
// placement, focus, and the handling of fullscreen requests.
bool XSession::start_window_manager(std::string& why) {
    const std::string log = logs_.path() + "/openbox.log";
    // On a failure after this point other than openbox ending, wm_pid_ stays set and the
    // destructor stops the process.
    wm_pid_ = spawn({"openbox", "--sm-disable"}, environment_with({"DISPLAY=" + display_name_}, {}), logs_.path(),
                    log, log, -1, why);
    if (wm_pid_ < 0) {
        return false;
    }
    // A window manager announces itself on the root window.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = Clock::now() + SERVER_START_BOUND;
    while (Clock::now() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // A property that does not exist yet still gives Success, with a count of 0, so the test
        // below needs both. The length of 1 is in 32-bit units: one window id.
        const int result = XGetWindowProperty(display_, XDefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &remaining, &data);
        if (data != nullptr) {
            XFree(data);
        }
        if (result == Success && count == 1) {
            return window_manager_maps(why);
        }
        int status = 0;
        if (waitpid(wm_pid_, &status, WNOHANG) == wm_pid_) {
            // waitpid has reaped the process, so its id may be given to another one; forgetting it
            // keeps stop_process from signalling a stranger.
            wm_pid_ = -1;
            why = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "openbox could not be run (Debian package openbox)"
                                                                  : "openbox ended: " + read_file(log);
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    why = "openbox did not announce itself: " + read_file(log);
    return false;
}

// Openbox announces itself early in its start-up; it is ready once it has
// put a window on the screen, as it must put the game's. A window whose map
// request came too early is asked again until it shows.
bool XSession::window_manager_maps(std::string& why) {
    // An ordinary window, not an override-redirect one, so its map request is redirected to the
    // window manager, just as for a program's main window.
    const Window probe = XCreateSimpleWindow(display_, XDefaultRootWindow(display_), 0, 0, 16, 16, 0, 0, 0);
    const auto deadline = Clock::now() + SERVER_START_BOUND;
    bool shown = false;
    while (!shown && Clock::now() < deadline) {
        XMapWindow(display_, probe);
        XSync(display_, False);
        XWindowAttributes attributes{};
        // XMapWindow only asks. The window becomes viewable once it and all its ancestors are
        // mapped, which takes the window manager's action.
        shown = XGetWindowAttributes(display_, probe, &attributes) != 0 && attributes.map_state == IsViewable;
        if (!shown) {
            std::this_thread::sleep_for(POLL_INTERVAL);
        }
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (!shown) {
        why = "openbox put no window on the screen: " + read_file(logs_.path() + "/openbox.log");
    }
    return shown;
}

void XSession::stop_window_manager() {
    stop_process(wm_pid_);
    wm_pid_ = -1;
}

std::string XSession::report() {
    // Takes the id by reference: a process found dead is reaped here, and its id is reset so that
    // the later stop does not wait for it or signal it.
    auto state = [](pid_t& pid) {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return "ended";
        }
        return pid > 0 ? "running" : "not running";
    };
    std::string text = "--- Xvfb on " + display_name_ + ": " + state(server_pid_);
    text += "; openbox: " + std::string(state(wm_pid_)) + "; the windows with a title:";
    // Needs an open display_, so a report makes sense only after the server has been reached.
    for (const Window window : all_windows()) {
        const std::string title = title_of(window);
        XWindowAttributes attributes{};
        if (!title.empty() && XGetWindowAttributes(display_, window, &attributes) != 0) {
            const char* states[] = {"unmapped", "unviewable", "viewable"};
            // The names are in the order of X's map states: 0 is IsUnmapped, 1 IsUnviewable, 2
            // IsViewable. The remainder keeps the index inside the table.
            text += " \"" + title + "\" (" + states[attributes.map_state % 3] + ")";
        }
    }
    return text + "; openbox's output ---\n" + read_file(logs_.path() + "/openbox.log") + "---";
}

// The connection is closed before its server ends, because Xlib by default exits the process when
// it finds a connection broken.
void XSession::stop_server() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    stop_process(server_pid_);
    server_pid_ = -1;
}

// The window's _NET_WM_NAME, or else its WM_NAME; empty if it has neither.
std::string XSession::title_of(Window window) {
    const Atom net_wm_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    std::string result;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so up to 4096 bytes of title are read. A property of another
    // type than UTF8_STRING yields no items, and the older name is tried instead.
    if (XGetWindowProperty(display_, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr && count > 0) {
        result.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (result.empty()) {
        char* name = nullptr;
        if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
            result = name;
            XFree(name);
        }
    }
    return result;
}

// Walks the tree with a list of its own instead of recursion, the root window first. All levels
// are needed, because a window manager may put a program's window inside a frame. If a window
// vanishes on the way, XQueryTree fails and the walk goes on without its children; its id is still
// in the result, so callers must expect requests on it to fail.
std::vector<Window> XSession::all_windows() {
    std::vector<Window> found;
    std::vector<Window> pending = {XDefaultRootWindow(display_)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        found.push_back(window);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
    }
    return found;
}

std::optional<Window> XSession::find_window(const std::string& title) {
    for (const Window window : all_windows()) {
        // Cleared for each window, so that an error from one that has vanished does not rule out
        // the next.
        last_x_error = 0;
        if (title_of(window) == title) {
            XWindowAttributes attributes{};
            // Hidden windows with the same title are passed over, so a window that is not on the
            // screen yet counts as not found.
            if (XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable &&
                last_x_error == 0) {
                return window;
            }
        }
    }
    return std::nullopt;
}

std::optional<Geometry> XSession::geometry(Window window) {
    last_x_error = 0;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || last_x_error != 0) {
        return std::nullopt;
    }
    Geometry result;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame. Translating the window's own corner (0, 0) gives its place on the screen. The call
    // waits for a reply, so an error is recorded by the time it is checked below.
    XTranslateCoordinates(display_, window, XDefaultRootWindow(display_), 0, 0, &result.x, &result.y, &child);
    result.width = attributes.width;
    result.height = attributes.height;
    return last_x_error == 0 ? std::optional<Geometry>(result) : std::nullopt;
}

// Empty both for a window without states and for one that has vanished; at most 64 states are
// read.
std::vector<std::string> XSession::net_wm_state(Window window) {
    std::vector<std::string> names;
    for (const unsigned long atom : property_items(window, "_NET_WM_STATE", XA_ATOM, 64)) {
        char* name = XGetAtomName(display_, atom);
        if (name != nullptr) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

// Width, height, then one 0xAARRGGBB pixel per item; only the first icon is
// read.
std::optional<Icon> XSession::net_wm_icon(Window window) {
    const std::vector<unsigned long> items = property_items(window, "_NET_WM_ICON", XA_CARDINAL, 1L << 20);
    // The size is checked first, so that items[0] and items[1] exist and the subtraction cannot
    // wrap around. A 48 x 48 icon needs 2304 pixels, so 2306 items in all; fewer means that the
    // data is cut short, and no icon is returned.
    if (items.size() < 2 || items[0] == 0 || items[1] == 0 || items[0] * items[1] > items.size() - 2) {
        return std::nullopt;
    }
    Icon icon{static_cast<int>(items[0]), static_cast<int>(items[1]), {}};
    for (size_t i = 2; i < 2 + items[0] * items[1]; ++i) {
        icon.argb.push_back(static_cast<std::uint32_t>(items[i]));
    }
    return icon;
}

// Returns an empty list if the property is missing, has another type, is not made of 32-bit items,
// or the window is gone; callers cannot tell these cases apart. Items beyond max_items are left
// out.
std::vector<unsigned long> XSession::property_items(Window window, const char* name, Atom type, long max_items) {
    const Atom property = XInternAtom(display_, name, False);
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    last_x_error = 0;
    std::vector<unsigned long> items;
    // Xlib hands 32-bit items over as longs.
    if (XGetWindowProperty(display_, window, property, 0, max_items, False, type, &actual_type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 32 && last_x_error == 0) {
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        items.assign(words, words + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::optional<Image> XSession::capture(Window window) {
    const std::optional<Geometry> area = geometry(window);
    if (!area || area->width <= 0 || area->height <= 0) {
        return std::nullopt;
    }
    last_x_error = 0;
    // The server refuses the request with an error if the window is not viewable or reaches beyond
    // the screen. The handler records that, and the capture gives nullopt.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(area->width),
                              static_cast<unsigned int>(area->height), AllPlanes, ZPixmap);
    XSync(display_, False);
    if (image == nullptr || last_x_error != 0) {
        if (image != nullptr) {
            XDestroyImage(image);
        }
        return std::nullopt;
    }
    std::vector<std::uint32_t> pixels(static_cast<size_t>(area->width) * static_cast<size_t>(area->height));
    // True when each pixel already lies in memory as a native 0xRRGGBB word, so that rows can be
    // copied whole. For any other layout, each channel is taken out through its mask; both ways
    // give the same pixel format.
    const bool plain_words = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                             image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                             image->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
    for (int y = 0; y < area->height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(area->width);
        if (plain_words) {
            // Copied row by row, because bytes_per_line may include padding after the last pixel.
            std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<size_t>(area->width) * 4);
            for (int x = 0; x < area->width; ++x) {
                // The top byte carries no colour and its content is not defined; cleared, equal
                // colours give equal words.
                row[x] &= 0xFFFFFFu;
            }
        } else {
            for (int x = 0; x < area->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                         channel(pixel, image->blue_mask);
            }
        }
    }
    XDestroyImage(image);
    return Image(area->width, area->height, std::move(pixels));
}

// Takes X keysym names such as "Left" or "space". 0 means that the name is unknown or that no key
// gives the symbol; real X keycodes start at 8, so the two cannot be confused.
unsigned int XSession::keycode(const std::string& key_name) {
    const KeySym symbol = XStringToKeysym(key_name.c_str());
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
}

void XSession::key_down(const std::string& key_name) {
    const unsigned int code = keycode(key_name);
    if (code == 0) {
        return;
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    // Recorded by keycode, so that release_all can let go of the key if the test ends without
    // calling key_up.
    held_keys_.push_back(code);
}

void XSession::key_up(const std::string& key_name) {
    const unsigned int code = keycode(key_name);
    if (code == 0) {
        return;
    }
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    // Removes every entry of this code, so one key_up also settles repeated key_down calls for the
    // key.
    held_keys_.erase(std::remove(held_keys_.begin(), held_keys_.end(), code), held_keys_.end());
}

// Press and release follow each other with no pause, so a program may receive both within one
// frame. To hold a key for some time, use key_down and key_up.
void XSession::tap_key(const std::string& key_name) {
    key_down(key_name);
    key_up(key_name);
}

void XSession::move_pointer(Window window, int x, int y) {
    int root_x = 0, root_y = 0;
    Window child = 0;
    // x and y are relative to the window, while XTEST moves the pointer in root coordinates, so
    // the window's present position is added here. The -1 below means the screen the pointer is
    // on.
    XTranslateCoordinates(display_, window, XDefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
    XSync(display_, False);
}

void XSession::button_down(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), True, CurrentTime);
    XSync(display_, False);
    held_buttons_.push_back(button);
}

void XSession::button_up(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
    XSync(display_, False);
    held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button), held_buttons_.end());
}

// The pointer must arrive first, because the server delivers a button event to the window under
// it. Button 1 is the left one in X's default mapping.
void XSession::click(Window window, int x, int y) {
    move_pointer(window, x, y);
    button_down(1);
    button_up(1);
}

// The lists are cleared after the events are queued, so a second call sends nothing more. The one
// XSync at the end makes sure that the server has handled the releases before the caller goes on,
// to closing the connection for instance.
void XSession::release_all() {
    for (const unsigned int code : held_keys_) {
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    for (const int button : held_buttons_) {
        XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
    }
    held_keys_.clear();
    held_buttons_.clear();
    XSync(display_, False);
}

// Sends the message a window manager sends when the user clicks the close button. The program
// decides what to do with it, so its normal way of quitting runs and the window may still be there
// on return. With an empty event mask, the event goes to the client that created the window.
void XSession::request_close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace e2e
