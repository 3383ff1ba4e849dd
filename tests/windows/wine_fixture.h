// What the Windows tests share: the game from the unpacked zip and its
// installer, run through wine in the test program's own wine prefix
// (wine_prefix.cpp) on the end-to-end tests' private X server; paths as
// Windows programs write them; the registry as `wine reg` lists it; and
// what win_probe.exe, a Windows program of the tests' own, reads from a
// window (an installer page, a message box).
//
// Nothing here waits for a fixed time: every wait polls for what must show
// up, within a bound wide enough for wine on a busy machine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "screen.h"
#include "x_session.h"

namespace wine_test {

using namespace e2e;
namespace fs = std::filesystem;

inline const std::string WINDOWS_GAME = ZARKOVANE_EXECUTABLE;
inline const std::string SETUP = ZARKOVANE_SETUP;
inline const std::string WIN_PROBE = ZARKOVANE_WIN_PROBE;
inline const std::string UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zarkovane";
// The key of the game's maker, which an uninstaller must not leave behind.
inline const std::string VENDOR_KEY = std::string("HKLM\\Software\\") + ZARKOVANE_VENDOR;
// Where the installer puts the game unless told otherwise, and its entries
// in the Start menu of all users and on their desktop (an installer run by
// an administrator).
inline const std::string PROGRAM_FILES_FOLDER = "Program Files/Zarkovane";
inline const std::string START_MENU_FOLDER = "ProgramData/Microsoft/Windows/Start Menu/Programs/Zarkovane";
inline const std::string DESKTOP_SHORTCUT = "users/Public/Desktop/Zarkovane.lnk";
// An installer that ends, an uninstaller that copies itself and lets its
// copy work on: each in a few seconds here.
constexpr Seconds INSTALL_BOUND{120};

inline std::string with_backslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The path that a Windows program under wine uses for a path of this
// machine: wine shows the whole file system as drive Z:.
inline std::string windows_path(const std::string& path) { return "Z:" + with_backslashes(path); }

// A path under the wine prefix's drive C:, as Windows programs write it.
inline std::string on_drive_c(const std::string& relative) { return "C:\\" + with_backslashes(relative); }

inline fs::path wine_drive_c() { return fs::path(std::getenv("WINEPREFIX")) / "drive_c"; }

// Every file and folder under `root`, by its path relative to it.
inline std::set<std::string> paths_under(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        paths.insert(fs::relative(it->path(), root).generic_string());
    }
    return paths;
}

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and folder under `root` with the bytes of each file: whether
// anything there changed.
inline std::map<std::string, std::string> contents_under(const fs::path& root) {
    std::map<std::string, std::string> contents;
    for (const std::string& path : paths_under(root)) {
        contents[path] = fs::is_regular_file(root / path) ? read_bytes(root / path) : "(folder)";
    }
    return contents;
}

// A registry key's values as `wine reg query` lists them ("    Name    REG_SZ
// value", a line each), by name.
inline std::map<std::string, std::string> registry_values(const std::string& listing) {
    std::map<std::string, std::string> values;
    const std::regex value_line(R"(^[ \t]+(\S+)[ \t]+REG_\w+[ \t]+(.*)$)", std::regex::multiline);
    for (std::sregex_iterator match(listing.begin(), listing.end(), value_line), end; match != end; ++match) {
        values[(*match)[1]] = (*match)[2];
    }
    return values;
}

// One control of a window as win_probe lists it.
struct Control {
    std::string kind;  // its window class: Button, Static, RichEdit20W, ...
    bool shown = false;
    bool enabled = false;
    int check = 0;  // 1 for a ticked box
    std::string text;
};

inline std::string listing_of(const std::vector<Control>& controls) {
    std::string out;
    for (const Control& control : controls) {
        out += "  " + control.kind + (control.shown ? "" : " (hidden)") + (control.enabled ? "" : " (disabled)") +
               (control.check == 1 ? " [x]" : "") +
               ": " + control.text.substr(0, 120) + "\n";
    }
    return out.empty() ? "  (no such window)\n" : out;
}

// The control of exactly this text that is shown and can be used, if there
// is one.
inline const Control* shown_control(const std::vector<Control>& controls, const std::string& text) {
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const Control& control) {
        return control.shown && control.enabled && control.text == text;
    });
    return found == controls.end() ? nullptr : &*found;
}

class WindowsGame : public ZarkovaneE2E {
protected:
    // Runs a program that ends by itself (not the game) and keeps it in
    // `finished` to read its output; it must end with `status`.
    ::testing::AssertionResult runs(const Program& program, std::unique_ptr<GameProcess>& finished,
                                    int status = 0, const std::string& directory = REPOSITORY) {
        finished = std::make_unique<GameProcess>(x(), program, directory);
        if (!finished->started()) {
            return ::testing::AssertionFailure() << "could not start " << program.command[0] << ": "
                                                 << finished->error();
        }
        std::optional<int> ended = finished->wait_for_exit(INSTALL_BOUND);
        // Wine kills a program that has ended but is slow to finish (a busy
        // machine), and its exit status is lost: win_probe writes it first.
        static const std::regex probe_status("win_probe: exit status (\\d+)\n$");
        std::smatch reported;
        const std::string output = finished->standard_output();
        if (ended == 128 + SIGKILL && std::regex_search(output, reported, probe_status)) {
            ended = std::stoi(reported[1]);
        }
        if (ended != status) {
            return ::testing::AssertionFailure()
                   << program.command[0] << " " << (program.command.size() > 1 ? program.command[1] : "") << ": "
                   << (ended ? "exit status " + std::to_string(*ended) : std::string("still running")) << "\n"
                   << finished->output_report();
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult runs(const Program& program, int status = 0) {
        std::unique_ptr<GameProcess> finished;
        return runs(program, finished, status);
    }

    // Plays until the window of `width` x `height` shows the ship at its
    // start, quits with Q, and gives back what was written until then.
    ::testing::AssertionResult plays_and_quits(const Program& program, const std::string& directory, int width,
                                               int height, std::string& output) {
        ::testing::AssertionResult started = start_program(program, directory);
        if (!started) {
            return started;
        }
        ::testing::AssertionResult shown = wait_for(
            std::to_string(width) + "x" + std::to_string(height) + " window with the ship", [&](const Image& image) {
                return image.width() == width && image.height() == height &&
                       image.at(width / 2, height - screen_facts::ship::ROW_FROM_BOTTOM) == GREEN_RGB;
            });
        if (!shown) {
            return shown;
        }
        ::testing::AssertionResult quit = quits_with_q();
        output = game_->standard_output();
        return quit;
    }

    // The controls of the shown windows titled `title`, as win_probe reads
    // them; none while no such window is shown.
    std::vector<Control> controls_of(const std::string& title) {
        std::unique_ptr<GameProcess> probe;
        std::vector<Control> controls;
        if (!runs(Program{{"wine", WIN_PROBE, "window", title}}, probe)) {
            return controls;
        }
        const std::string listing = probe->standard_output();
        const std::regex line(R"(^([^\t\n]*)\t(shown|hidden)\t(enabled|disabled)\t(-?\d+)\t([^\n]*)$)",
                              std::regex::multiline);
        for (std::sregex_iterator match(listing.begin(), listing.end(), line), end; match != end; ++match) {
            std::string text;
            const std::string escaped = (*match)[5];
            for (std::size_t i = 0; i < escaped.size(); ++i) {
                if (escaped[i] == '\\' && i + 1 < escaped.size()) {
                    const char next = escaped[++i];
                    text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
                } else {
                    text += escaped[i];
                }
            }
            controls.push_back(
                Control{(*match)[1], (*match)[2] == "shown", (*match)[3] == "enabled", std::stoi((*match)[4]), text});
        }
        return controls;
    }

    // Polls the window titled `title` until its controls satisfy
    // `condition`; they are left in `shown`.
    ::testing::AssertionResult wait_for_controls(const std::string& title, const std::string& what,
                                               const std::function<bool(const std::vector<Control>&)>& condition,
                                               std::vector<Control>* shown = nullptr) {
        std::vector<Control> controls;
        const auto deadline = std::chrono::steady_clock::now() + SHORT_BOUND;
        while (std::chrono::steady_clock::now() < deadline) {
            controls = controls_of(title);
            if (condition(controls)) {
                if (shown != nullptr) {
                    *shown = controls;
                }
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "not shown within " << SHORT_BOUND.count() << " s in \"" << title
                                             << "\": " << what << "; the window showed:\n"
                                             << listing_of(controls);
    }

    // Waits until the window titled `title` shows a control with this text.
    ::testing::AssertionResult wait_for_text(const std::string& title, const std::string& text,
                                             std::vector<Control>* shown = nullptr) {
        return wait_for_controls(
            title, text, [&](const std::vector<Control>& controls) { return shown_control(controls, text); },
            shown);
    }

    // Waits until no window titled `title` is shown any more.
    ::testing::AssertionResult wait_until_closed(const std::string& title) {
        return wait_for_controls(title, "(closed)",
                               [](const std::vector<Control>& controls) { return controls.empty(); });
    }
};

}  // namespace wine_test
