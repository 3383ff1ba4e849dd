// The installer as a player goes through it, page by page with the keys;
// the installer and the uninstaller while the game runs, or while another
// of them runs, shown to the player and silent; and both where they cannot
// write: each fails, says so, and leaves nothing that leads to nothing.
// What the pages and message boxes say is read by win_probe.exe
// (wine_fixture.h), what they show on the screen from the X server.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "wine_fixture.h"

namespace {

using namespace wine_test;

const std::string VERSION = ZARKOVANE_VERSION;
const std::string SETUP_TITLE = "Zarkovane " + VERSION + " Setup";
const std::string UNINSTALL_TITLE = "Zarkovane " + VERSION + " Uninstall";

// The paragraphs of the game's licence, each as one line of words.
std::vector<std::string> licence_paragraphs() {
    std::istringstream licence(read_bytes(ZARKOVANE_LICENSE));
    std::vector<std::string> paragraphs(1);
    for (std::string line; std::getline(licence, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            if (!paragraphs.back().empty()) {
                paragraphs.emplace_back();
            }
        } else {
            paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + line;
        }
    }
    if (paragraphs.back().empty()) {
        paragraphs.pop_back();
    }
    return paragraphs;
}

// The lines of a text box, without empty ones.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of("\r ") + 1);
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The installer's pictures are drawn from the game's icon, whose ship is the
// game's green: the install system's own pictures have none of it.
::testing::AssertionResult shows_the_icons_ship(const Image& image, int least) {
    const auto green = std::count_if(image.pixels().begin(), image.pixels().end(), [](std::uint32_t pixel) {
        return (pixel & 0xFFFFFFu) == 0x00FF00u;
    });
    if (green < least) {
        return ::testing::AssertionFailure() << green << " pixels of the ship's green, not " << least;
    }
    return ::testing::AssertionSuccess();
}

bool running_message(const std::vector<Control>& controls) {
    const bool told = std::any_of(controls.begin(), controls.end(), [](const Control& control) {
        return control.shown && control.kind == "Static" && control.text.rfind("Zarkovane is running.", 0) == 0;
    });
    return told && shown_control(controls, "&Retry") && shown_control(controls, "Cancel");
}

// The installed game as it was `before`, and `now`: what differs, by name.
// (A whole state printed by EXPECT_EQ is megabytes, cut short where the
// difference may lie.)
::testing::AssertionResult unchanged(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& now) {
    const auto shown = [](const std::string& value) {
        return value.size() <= 400 ? "\"" + value + "\"" : std::to_string(value.size()) + " bytes";
    };
    std::ostringstream changes;
    for (const auto& [name, value] : before) {
        const auto found = now.find(name);
        if (found == now.end()) {
            changes << "\n  gone: " << name;
        } else if (found->second != value) {
            changes << "\n  changed: " << name << " from " << shown(value) << " to " << shown(found->second);
        }
    }
    for (const auto& [name, value] : now) {
        if (before.count(name) == 0) {
            changes << "\n  new: " << name << " " << shown(value);
        }
    }
    if (changes.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the installed game changed:" << changes.str();
}

class Installer : public WindowsGame {
protected:
    // The installed game: every file and its bytes, the Start-menu folder,
    // the desktop shortcut and the installed-programs entry.
    std::map<std::string, std::string> installed(const fs::path& folder) {
        std::map<std::string, std::string> state;
        for (const auto& [path, bytes] : contents_under(folder)) {
            state["folder/" + path] = bytes;
        }
        for (const std::string& path : paths_under(wine_drive_c() / START_MENU_FOLDER)) {
            state["start menu/" + path] = "";
        }
        if (fs::exists(wine_drive_c() / DESKTOP_SHORTCUT)) {
            state["desktop"] = "";
        }
        // What reg prints, whatever its exit status: nothing where there is
        // no entry. (Under wine on a busy machine a finished program can be
        // killed in its teardown, its status lost but not what it wrote.)
        std::unique_ptr<GameProcess> query;
        static_cast<void>(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, query));
        state["registry"] = query->standard_output();
        return state;
    }

    // Nothing of the game is left: no file, no shortcut, no registry key.
    void expect_removed(const fs::path& folder) {
        EXPECT_FALSE(fs::exists(folder)) << "left: " << ::testing::PrintToString(paths_under(folder));
        EXPECT_FALSE(fs::exists(wine_drive_c() / START_MENU_FOLDER));
        EXPECT_FALSE(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT));
        EXPECT_TRUE(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, 1));
        EXPECT_TRUE(runs(Program{{"wine", "reg", "query", VENDOR_KEY}}, 1));
    }

    // Plays the installed game, started by its path, until it shows the intro.
    ::testing::AssertionResult plays(const fs::path& folder) {
        TempDir elsewhere;
        ::testing::AssertionResult started =
            start_program(Program{{"wine", (folder / "zarkovane.exe").string()}}, elsewhere.path());
        if (!started) {
            return started;
        }
        return wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); });
    }

    // Closes the game's window, as a player does, and waits for its end.
    ::testing::AssertionResult closes_the_game() {
        const std::optional<Window> window = x().find_window("Zarkovane");
        if (!window) {
            return ::testing::AssertionFailure() << "no game window to close";
        }
        x().request_close(*window);
        return exits_cleanly();
    }

    // Starts a program with pages (the installer, the uninstaller).
    void start_pages(const std::vector<std::string>& command) {
        pages_ = std::make_unique<GameProcess>(x(), Program{command}, REPOSITORY);
    }

    // Presses a key on the page or box in front and waits for the window
    // titled `title` to show `text`.
    ::testing::AssertionResult press_for(const std::string& key, const std::string& title, const std::string& text,
                                         std::vector<Control>* shown = nullptr) {
        x().tap_key(key);
        return wait_for_text(title, text, shown);
    }

    // Holds Alt while pressing `letter`: a box's underlined letter.
    void press_alt(const std::string& letter) {
        x().key_down("Alt_L");
        x().tap_key(letter);
        x().key_up("Alt_L");
    }

    // From the welcome page of the installer started by start_pages(), with
    // Return on each page, to the finish page, whose controls are left in
    // `page`; the folder page must offer `folder`.
    ::testing::AssertionResult goes_to_the_finish_page(const std::string& folder, std::vector<Control>& page) {
        for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"", "Welcome to " + SETUP_TITLE},
                 {"Return", "I &Agree"},
                 {"Return", folder},
                 {"Return", "&Install"},
                 {"Return", "Completing " + SETUP_TITLE}}) {
            if (!key.empty()) {
                x().tap_key(key);
            }
            ::testing::AssertionResult shown = wait_for_text(SETUP_TITLE, text, &page);
            if (!shown) {
                return shown;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Clears "Run Zarkovane" on the finish page, sets the desktop box as
    // asked, and leaves the page with Finish; the installer must then end
    // with 0.
    ::testing::AssertionResult finishes(bool desktop_shortcut) {
        std::vector<Control> page;
        if (!wait_for_text(SETUP_TITLE, "Create a &desktop shortcut", &page)) {
            return ::testing::AssertionFailure() << "no finish page:\n" << listing_of(page);
        }
        press_alt("r");
        if ((shown_control(page, "Create a &desktop shortcut")->check == 1) != desktop_shortcut) {
            press_alt("d");
        }
        ::testing::AssertionResult chosen =
            wait_for_controls(SETUP_TITLE, "the boxes as chosen", [&](const std::vector<Control>& controls) {
                const Control* run = shown_control(controls, "&Run Zarkovane");
                const Control* desktop = shown_control(controls, "Create a &desktop shortcut");
                return run && desktop && run->check == 0 && desktop->check == (desktop_shortcut ? 1 : 0);
            });
        if (!chosen) {
            return chosen;
        }
        x().tap_key("Return");
        const std::optional<int> ended = pages_->wait_for_exit(INSTALL_BOUND);
        if (ended != 0) {
            return ::testing::AssertionFailure() << "the installer ended with "
                                                 << (ended ? std::to_string(*ended) : "nothing (still running)")
                                                 << "\n" << pages_->output_report();
        }
        return ::testing::AssertionSuccess();
    }

    // Nothing of the game among the installed programs, in the Start menu
    // or on the desktop.
    void expect_no_entry_or_shortcut() {
        EXPECT_FALSE(fs::exists(wine_drive_c() / START_MENU_FOLDER))
            << ::testing::PrintToString(paths_under(wine_drive_c() / START_MENU_FOLDER));
        EXPECT_FALSE(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT));
        EXPECT_TRUE(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, 1));
        EXPECT_TRUE(runs(Program{{"wine", "reg", "query", VENDOR_KEY}}, 1));
    }

    std::unique_ptr<GameProcess> pages_;
};

// ------------------------------------------------------------------ by hand

struct FinishCase {
    const char* name;
    bool run;
    bool desktop_shortcut;
};

void PrintTo(const FinishCase& finish, std::ostream* out) { *out << finish.name; }

class InstallerByHand : public Installer, public ::testing::WithParamInterface<FinishCase> {};

// Next through every page, as a player does: the installer names its
// version in its title and branding line, shows the game's own pictures and
// the licence laid out for its box, and its finish page offers to run the
// game (ticked) and a desktop shortcut (not ticked). Whatever the player
// chose happens, and the uninstaller takes all of it away.
TEST_P(InstallerByHand, GoesPageByPageAndDoesWhatTheFinishPageChose) {
    const fs::path folder = wine_drive_c() / PROGRAM_FILES_FOLDER;
    // The shell lives on until wine has no program left, so that a game
    // that the finish page starts counts as this program's.
    game_ = std::make_unique<GameProcess>(x(), Program{{"sh", "-c", "wine \"$0\" && exec wineserver --wait", SETUP}},
                                          REPOSITORY);
    ASSERT_TRUE(game_->started()) << game_->error();

    std::vector<Control> page;
    ASSERT_TRUE(wait_for_text(SETUP_TITLE, "Welcome to " + SETUP_TITLE, &page));
    for (const Control& control : page) {
        EXPECT_EQ(control.text.find("Nullsoft"), std::string::npos) << listing_of(page);
    }
    EXPECT_TRUE(std::any_of(page.begin(), page.end(),
                            [](const Control& control) { return control.text == "Zarkovane " + VERSION; }))
        << "no branding line of the game's:\n"
        << listing_of(page);
    const std::optional<Window> window = x().find_window(SETUP_TITLE);
    ASSERT_TRUE(window);
    std::optional<Image> shown = x().capture(*window);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shows_the_icons_ship(*shown, 200)) << "the welcome page's picture";

    // The licence: each paragraph one line, which the box wraps at its
    // width, never a line broken short.
    x().tap_key("Return");
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the licence", [](const std::vector<Control>& controls) {
        return std::any_of(controls.begin(), controls.end(),
                           [](const Control& control) { return control.shown && control.kind == "RichEdit20W"; });
    }, &page));
    const auto licence = std::find_if(page.begin(), page.end(),
                                      [](const Control& control) { return control.kind == "RichEdit20W"; });
    EXPECT_EQ(lines_of(licence->text), licence_paragraphs());
    shown = x().capture(*window);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shows_the_icons_ship(*shown, 10)) << "the header's picture";

    ASSERT_TRUE(press_for("Return", SETUP_TITLE, on_drive_c(PROGRAM_FILES_FOLDER)));
    ASSERT_TRUE(press_for("Return", SETUP_TITLE, "&Install"));
    ASSERT_TRUE(press_for("Return", SETUP_TITLE, "Completing " + SETUP_TITLE, &page));
    ASSERT_TRUE(shown_control(page, "&Run Zarkovane")) << listing_of(page);
    ASSERT_TRUE(shown_control(page, "Create a &desktop shortcut")) << listing_of(page);
    EXPECT_EQ(shown_control(page, "&Run Zarkovane")->check, 1);
    EXPECT_EQ(shown_control(page, "Create a &desktop shortcut")->check, 0);

    const FinishCase& finish = GetParam();
    if (!finish.run) {
        press_alt("r");
    }
    if (finish.desktop_shortcut) {
        press_alt("d");
    }
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the boxes as chosen", [&](const std::vector<Control>& controls) {
        const Control* run = shown_control(controls, "&Run Zarkovane");
        const Control* desktop = shown_control(controls, "Create a &desktop shortcut");
        return run && desktop && run->check == (finish.run ? 1 : 0) &&
               desktop->check == (finish.desktop_shortcut ? 1 : 0);
    }));
    x().tap_key("Return");

    if (finish.run) {
        EXPECT_TRUE(wait_for("GET READY! over the star field", [&](const Image& image) {
            return shows_get_ready(image) && shows_intro_sky(image);
        }));
        EXPECT_TRUE(quits_with_q());
    } else {
        // Nothing left running in wine.
        EXPECT_EQ(game_->wait_for_exit(INSTALL_BOUND), 0) << game_->output_report();
    }
    EXPECT_EQ(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT), finish.desktop_shortcut);

    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "wait", on_drive_c(PROGRAM_FILES_FOLDER + "/Uninstall.exe"), "/S"}}));
    expect_removed(folder);
}

INSTANTIATE_TEST_SUITE_P(Choices, InstallerByHand,
                         ::testing::Values(FinishCase{"RunTheGame", true, false},
                                           FinishCase{"DesktopShortcutOnly", false, true}),
                         [](const ::testing::TestParamInfo<FinishCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ------------------------------------------------------------------ with the game running

// An upgrade and an uninstall by hand while the game runs: each asks the
// player to close the game, changes nothing when told to stop (Cancel), and
// goes on once the game is closed (Retry).
TEST_F(Installer, ByHandWaitsForTheRunningGameToClose) {
    const fs::path folder = wine_drive_c() / PROGRAM_FILES_FOLDER;
    ASSERT_TRUE(runs(Program{{"wine", SETUP, "/S"}}));
    ASSERT_TRUE(plays(folder));
    const std::map<std::string, std::string> before = installed(folder);

    start_pages({"wine", SETUP});
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the running game's message", running_message));
    x().tap_key("Escape");
    EXPECT_EQ(pages_->wait_for_exit(INSTALL_BOUND), 2) << pages_->output_report();
    EXPECT_TRUE(game_->running());
    EXPECT_TRUE(unchanged(before, installed(folder)));

    start_pages({"wine", SETUP});
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the running game's message", running_message));
    ASSERT_TRUE(closes_the_game());
    x().tap_key("Return");
    std::vector<Control> page;
    ASSERT_TRUE(goes_to_the_finish_page(on_drive_c(PROGRAM_FILES_FOLDER), page));
    EXPECT_TRUE(finishes(false));
    // The upgrade put the same files back, and the same entries.
    EXPECT_TRUE(unchanged(before, installed(folder)));

    ASSERT_TRUE(plays(folder));
    const std::string uninstaller = on_drive_c(PROGRAM_FILES_FOLDER + "/Uninstall.exe");
    start_pages({"wine", uninstaller});
    ASSERT_TRUE(wait_for_controls(UNINSTALL_TITLE, "the running game's message", running_message));
    x().tap_key("Escape");
    ASSERT_TRUE(wait_until_closed(UNINSTALL_TITLE));
    EXPECT_TRUE(game_->running());
    EXPECT_TRUE(unchanged(before, installed(folder)));

    start_pages({"wine", uninstaller});
    ASSERT_TRUE(wait_for_controls(UNINSTALL_TITLE, "the running game's message", running_message));
    ASSERT_TRUE(closes_the_game());
    ASSERT_TRUE(press_for("Return", UNINSTALL_TITLE, "&Uninstall"));
    ASSERT_TRUE(press_for("Return", UNINSTALL_TITLE, "&Close"));
    x().tap_key("Return");
    ASSERT_TRUE(wait_until_closed(UNINSTALL_TITLE));
    ASSERT_TRUE(runs(Program{{"wineserver", "--wait"}}));
    expect_removed(folder);
}

struct SilentCase {
    const char* name;
    // The command, given the folder the game is installed in (no spaces, so
    // that the uninstaller takes it unquoted after _?=).
    std::function<std::vector<std::string>(const std::string& folder)> command;
};

void PrintTo(const SilentCase& silent, std::ostream* out) { *out << silent.name; }

class SilentWithTheGameRunning : public Installer, public ::testing::WithParamInterface<SilentCase> {};

// Run silently while the game runs, the installer (an upgrade) and the
// uninstaller end with exit code 2 and change nothing; once the game is
// closed the uninstaller removes everything.
TEST_P(SilentWithTheGameRunning, FailsAndChangesNothing) {
    TempDir chosen;
    ASSERT_FALSE(chosen.path().empty());
    const fs::path folder = fs::path(chosen.path()) / "Zarkovane";
    const std::string windows_folder = windows_path(folder.string());
    ASSERT_TRUE(runs(Program{{"wine", SETUP, "/S", "/D=" + windows_folder}}));
    ASSERT_TRUE(plays(folder));
    const std::map<std::string, std::string> before = installed(folder);

    EXPECT_TRUE(runs(Program{GetParam().command(windows_folder)}, 2));
    EXPECT_TRUE(game_->running());
    EXPECT_TRUE(unchanged(before, installed(folder)));

    ASSERT_TRUE(closes_the_game());
    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "wait", windows_folder + "\\Uninstall.exe", "/S"}}));
    expect_removed(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SilentWithTheGameRunning,
    ::testing::Values(
        SilentCase{"Upgrade",
                   [](const std::string& folder) {
                       return std::vector<std::string>{"wine", SETUP, "/S", "/D=" + folder};
                   }},
        // The uninstaller hands its work to a copy of itself and ends at
        // once; win_probe waits for the copy too.
        SilentCase{"Uninstall",
                   [](const std::string& folder) {
                       return std::vector<std::string>{"wine", WIN_PROBE, "wait", folder + "\\Uninstall.exe", "/S"};
                   }},
        // Run in place, as the installer runs an installed version's.
        SilentCase{"UninstallInPlace",
                   [](const std::string& folder) {
                       return std::vector<std::string>{"wine", folder + "\\Uninstall.exe", "/S", "_?=" + folder};
                   }}),
    [](const ::testing::TestParamInfo<SilentCase>& param_info) { return std::string(param_info.param.name); });


// ------------------------------------------------------------------ an upgrade, and one at a time

// The desktop shortcut that the player asked for stays through upgrades: a
// silent one makes it again, and the finish page of one by hand offers it
// ticked.
TEST_F(Installer, AnUpgradeKeepsTheDesktopShortcut) {
    const fs::path folder = wine_drive_c() / PROGRAM_FILES_FOLDER;
    ASSERT_TRUE(runs(Program{{"wine", SETUP, "/S"}}));
    start_pages({"wine", SETUP});
    std::vector<Control> page;
    ASSERT_TRUE(goes_to_the_finish_page(on_drive_c(PROGRAM_FILES_FOLDER), page));
    EXPECT_EQ(shown_control(page, "Create a &desktop shortcut")->check, 0) << listing_of(page);
    ASSERT_TRUE(finishes(true));
    ASSERT_TRUE(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT));

    ASSERT_TRUE(runs(Program{{"wine", SETUP, "/S"}}));
    EXPECT_TRUE(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT)) << "gone after a silent upgrade";

    start_pages({"wine", SETUP});
    ASSERT_TRUE(goes_to_the_finish_page(on_drive_c(PROGRAM_FILES_FOLDER), page));
    EXPECT_EQ(shown_control(page, "Create a &desktop shortcut")->check, 1) << listing_of(page);
    ASSERT_TRUE(finishes(true));
    EXPECT_TRUE(fs::exists(wine_drive_c() / DESKTOP_SHORTCUT)) << "gone after an upgrade by hand";
    ASSERT_TRUE(plays(folder));
    ASSERT_TRUE(closes_the_game());

    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "wait", on_drive_c(PROGRAM_FILES_FOLDER + "/Uninstall.exe"), "/S"}}));
    expect_removed(folder);
}

// While one installer shows its pages, another ends at once with exit code
// 5, silent, or asks the player to let the first finish (Retry, Cancel);
// either changes nothing.
TEST_F(Installer, OneInstallerAtATime) {
    start_pages({"wine", SETUP});
    ASSERT_TRUE(wait_for_text(SETUP_TITLE, "Welcome to " + SETUP_TITLE));
    const std::unique_ptr<GameProcess> first = std::move(pages_);

    EXPECT_TRUE(runs(Program{{"wine", SETUP, "/S"}}, 5));
    start_pages({"wine", SETUP});
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the other installer's message", [](const std::vector<Control>& controls) {
        const bool told = std::any_of(controls.begin(), controls.end(), [](const Control& control) {
            return control.shown && control.kind == "Static" &&
                   control.text.rfind("Another installer or uninstaller of Zarkovane is running.", 0) == 0;
        });
        return told && shown_control(controls, "&Retry") && shown_control(controls, "Cancel");
    }));
    x().tap_key("Escape");
    EXPECT_EQ(pages_->wait_for_exit(INSTALL_BOUND), 5) << pages_->output_report();

    EXPECT_FALSE(fs::exists(wine_drive_c() / PROGRAM_FILES_FOLDER));
    expect_no_entry_or_shortcut();
    EXPECT_TRUE(first->running());
}

// /D= takes the rest of the command line as the folder, spaces and all, as
// NSIS reads it; a quoted folder is refused with exit code 6, not put aside
// for the offered one.
TEST_F(Installer, AQuotedFolderIsRefused) {
    const std::string setup = windows_path(SETUP);
    EXPECT_TRUE(runs(Program{{"wine", WIN_PROBE, "line", "\"" + setup + "\" /S /D=\"C:\\My Games\\Zarkovane\""}}, 6));
    EXPECT_FALSE(fs::exists(wine_drive_c() / PROGRAM_FILES_FOLDER));
    EXPECT_FALSE(fs::exists(wine_drive_c() / "My Games"));
    expect_no_entry_or_shortcut();
}

// ------------------------------------------------------------------ folders that cannot be written

// The tests run as root, whom a folder's permissions do not stop (and wine
// maps Windows' access onto them): a folder that cannot be written, or a
// full disk, is a file system mounted read-only, or a small one, in a
// mount namespace of the test's own. It is entered before wine starts, so
// that wine's server works in it too, and whatever is mounted there goes
// when the test ends.
::testing::AssertionResult enter_a_mount_namespace() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return ::testing::AssertionFailure() << "no mount namespace of the test's own (it runs as root): "
                                             << std::strerror(errno);
    }
    return ::testing::AssertionSuccess();
}

// A memory file system of `kib` KiB mounted on `folder`, read-only or not.
class Mounted {
public:
    Mounted(const fs::path& folder, int kib) : folder_(folder) {
        std::error_code error;
        fs::create_directories(folder, error);
        const std::string options = "size=" + std::to_string(kib) + "k";
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        error_ = mounted_ ? "" : std::strerror(errno);
    }
    ~Mounted() {
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    ::testing::AssertionResult ok() const {
        return mounted_ ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "cannot mount on " << folder_ << ": " << error_;
    }

    ::testing::AssertionResult read_only(bool read_only) const {
        const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
        if (mount("tmpfs", folder_.c_str(), "tmpfs", flags, nullptr) != 0) {
            return ::testing::AssertionFailure() << "cannot remount " << folder_ << ": " << std::strerror(errno);
        }
        return ::testing::AssertionSuccess();
    }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::string error_;
};

struct UnwritableCase {
    const char* name;
    int kib;  // the size of the file system the folder is in; 0: none
    bool read_only;
    bool file_in_the_way;  // a file where the game's folder would be
};

void PrintTo(const UnwritableCase& unwritable, std::ostream* out) { *out << unwritable.name; }

class SilentIntoAFolderThatCannotBeWritten : public Installer,
                                             public ::testing::WithParamInterface<UnwritableCase> {};

// Silent, into a folder that cannot be written, the installer ends with exit
// code 4, and leaves neither a file nor a folder it made (C:\Games for
// C:\Games\Zarkovane), nor the entry or a shortcut.
TEST_P(SilentIntoAFolderThatCannotBeWritten, FailsAndLeavesNothing) {
    ASSERT_TRUE(enter_a_mount_namespace());
    TempDir place;
    ASSERT_FALSE(place.path().empty());
    const fs::path drive = fs::path(place.path()) / "drive";
    std::optional<Mounted> mounted;
    if (GetParam().kib > 0) {
        mounted.emplace(drive, GetParam().kib);
        ASSERT_TRUE(mounted->ok());
    }
    fs::create_directories(drive);
    fs::path folder = drive / "Games" / "Zarkovane";
    if (GetParam().file_in_the_way) {
        folder = drive / "Zarkovane";
        std::ofstream(folder) << "the player's own file\n";
    }
    if (GetParam().read_only) {
        ASSERT_TRUE(mounted->read_only(true));
    }
    const std::map<std::string, std::string> before = contents_under(drive);

    EXPECT_TRUE(runs(Program{{"wine", SETUP, "/S", "/D=" + windows_path(folder.string())}}, 4));
    EXPECT_TRUE(unchanged(before, contents_under(drive)));
    expect_no_entry_or_shortcut();
}

INSTANTIATE_TEST_SUITE_P(Folders, SilentIntoAFolderThatCannotBeWritten,
                         ::testing::Values(UnwritableCase{"ReadOnly", 1024, true, false},
                                           // Less than the game's program alone.
                                           UnwritableCase{"FullDisk", 2048, false, false},
                                           UnwritableCase{"FileInTheWay", 0, false, true}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// By hand, the installer says which folder it cannot write, with Retry and
// Cancel; Cancel stops it, and it says that nothing was left.
TEST_F(Installer, ByHandSaysWhatItCannotWrite) {
    ASSERT_TRUE(enter_a_mount_namespace());
    TempDir place;
    ASSERT_FALSE(place.path().empty());
    const fs::path drive = fs::path(place.path()) / "drive";
    // Room enough: by hand, the folder page offers no Next where the space
    // it shows as available is less than the game's.
    const Mounted mounted(drive, 64 * 1024);
    ASSERT_TRUE(mounted.ok());
    ASSERT_TRUE(mounted.read_only(true));
    const std::string folder = windows_path((drive / "Zarkovane").string());

    start_pages({"wine", SETUP, "/D=" + folder});
    ASSERT_TRUE(wait_for_text(SETUP_TITLE, "Welcome to " + SETUP_TITLE));
    ASSERT_TRUE(press_for("Return", SETUP_TITLE, "I &Agree"));
    ASSERT_TRUE(press_for("Return", SETUP_TITLE, folder));
    ASSERT_TRUE(press_for("Return", SETUP_TITLE, "&Install"));
    x().tap_key("Return");
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "what cannot be written", [&](const std::vector<Control>& controls) {
        return shown_control(controls, "Setup could not write the folder " + folder +
                                           ".\r\n\r\nChoose Retry to try again, or Cancel to stop: nothing of "
                                           "Zarkovane is then left.") &&
               shown_control(controls, "&Retry") && shown_control(controls, "Cancel");
    }));
    x().tap_key("Escape");
    // The progress page has stopped, with only Cancel left; NSIS takes back
    // the installation when it is pressed, and says so.
    ASSERT_TRUE(wait_for_controls(SETUP_TITLE, "the stopped progress page", [](const std::vector<Control>& controls) {
        return shown_control(controls, "Cancel") && !shown_control(controls, "&Next >") &&
               !shown_control(controls, "&Retry");
    }));
    x().tap_key("Escape");
    ASSERT_TRUE(wait_for_text(SETUP_TITLE, "Zarkovane was not installed, and nothing of it was left in " + folder + "."));
    x().tap_key("Return");
    EXPECT_EQ(pages_->wait_for_exit(INSTALL_BOUND), 4) << pages_->output_report();
    EXPECT_TRUE(fs::is_empty(drive));
    expect_no_entry_or_shortcut();
}

// An installed folder made read-only: an upgrade cannot remove the version
// there and ends with exit code 3, and so does the uninstaller, in place or
// from its copy; each leaves the game as it was, entry and shortcuts
// whole. Made writable again, the uninstaller removes it all.
TEST_F(Installer, AnInstalledFolderThatCannotBeWrittenStaysWhole) {
    ASSERT_TRUE(enter_a_mount_namespace());
    TempDir place;
    ASSERT_FALSE(place.path().empty());
    const fs::path folder = fs::path(place.path()) / "Zarkovane";
    const Mounted mounted(folder, 64 * 1024);
    ASSERT_TRUE(mounted.ok());
    const std::string windows_folder = windows_path(folder.string());
    ASSERT_TRUE(runs(Program{{"wine", SETUP, "/S", "/D=" + windows_folder}}));
    const std::map<std::string, std::string> before = installed(folder);
    ASSERT_TRUE(mounted.read_only(true));

    EXPECT_TRUE(runs(Program{{"wine", SETUP, "/S", "/D=" + windows_folder}}, 3));
    EXPECT_TRUE(unchanged(before, installed(folder)));
    EXPECT_TRUE(runs(Program{{"wine", windows_folder + "\\Uninstall.exe", "/S", "_?=" + windows_folder}}, 3));
    EXPECT_TRUE(unchanged(before, installed(folder)));
    EXPECT_TRUE(runs(Program{{"wine", WIN_PROBE, "wait", windows_folder + "\\Uninstall.exe", "/S"}}, 3));
    EXPECT_TRUE(unchanged(before, installed(folder)));

    ASSERT_TRUE(mounted.read_only(false));
    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "wait", windows_folder + "\\Uninstall.exe", "/S"}}));
    // The mount point itself stays, empty.
    EXPECT_TRUE(fs::is_empty(folder)) << ::testing::PrintToString(paths_under(folder));
    expect_no_entry_or_shortcut();
}

}  // namespace
