// What only the Windows game has, tested under wine as a player meets it: the
// usage text and the console it is started from, its sounds through SDL's
// mixer, the installer with its Start-menu entry, installed-programs entry
// and uninstaller; and, for bad input, the very words and window of the
// desktop game.
//
// The game is the one from the unpacked zip (REPOSITORY), run through wine in
// this test program's own wine prefix; nothing waits for a fixed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "screen.h"
#include "x_session.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string WINDOWS_GAME = ZARKOVANE_EXECUTABLE;
const std::string DESKTOP_GAME = ZARKOVANE_DESKTOP_EXECUTABLE;
const std::string SETUP = ZARKOVANE_SETUP;
const std::string UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zarkovane";
const std::string VENDOR_KEY = std::string("HKLM\\Software\\") + ZARKOVANE_VENDOR + "\\Zarkovane";
// Where the installer puts the game unless told otherwise, and its entries
// in the Start menu of all users (an installer run by an administrator).
const std::string PROGRAM_FILES_FOLDER = "Program Files/Zarkovane";
const std::string START_MENU_FOLDER = "ProgramData/Microsoft/Windows/Start Menu/Programs/Zarkovane";
// An installer that ends, an uninstaller that copies itself and lets its
// copy work on: each in a few seconds here.
constexpr Seconds INSTALL_BOUND{120};

std::string with_backslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The path that a Windows program under wine uses for a path of this
// machine: wine shows the whole file system as drive Z:.
std::string windows_path(const std::string& path) { return "Z:" + with_backslashes(path); }

// A path under the wine prefix's drive C:, as Windows programs write it.
std::string on_drive_c(const std::string& relative) { return "C:\\" + with_backslashes(relative); }

fs::path wine_drive_c() { return fs::path(std::getenv("WINEPREFIX")) / "drive_c"; }

// Every file and folder under `root`, by its path relative to it.
std::set<std::string> paths_under(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        paths.insert(fs::relative(it->path(), root).generic_string());
    }
    return paths;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A registry key's values as `wine reg query` lists them ("    Name    REG_SZ
// value", a line each), by name.
std::map<std::string, std::string> registry_values(const std::string& listing) {
    std::map<std::string, std::string> values;
    const std::regex value_line(R"(^[ \t]+(\S+)[ \t]+REG_\w+[ \t]+(.*)$)", std::regex::multiline);
    for (std::sregex_iterator match(listing.begin(), listing.end(), value_line), end; match != end; ++match) {
        values[(*match)[1]] = (*match)[2];
    }
    return values;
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
        const std::optional<int> ended = finished->wait_for_exit(INSTALL_BOUND);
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
};

// ------------------------------------------------------------------ usage and console

// The usage text is the desktop game's, word for word, with the program's
// Windows path as its name.
TEST_F(WindowsGame, HelpWritesTheDesktopGamesUsageText) {
    for (const std::string option : {"--help", "-h"}) {
        std::unique_ptr<GameProcess> desktop;
        ASSERT_TRUE(runs(Program{{DESKTOP_GAME, option}}, desktop));
        const std::string desktop_text = desktop->standard_output();
        const std::string name_line = "Usage: " + DESKTOP_GAME + " [options]\n";
        ASSERT_EQ(desktop_text.rfind(name_line, 0), 0u) << desktop_text;

        std::unique_ptr<GameProcess> windows;
        ASSERT_TRUE(runs(Program{{"wine", WINDOWS_GAME, option}}, windows));
        EXPECT_EQ(windows->standard_output(),
                  "Usage: " + windows_path(WINDOWS_GAME) + " [options]\n" + desktop_text.substr(name_line.size()))
            << option;
    }
}

// Started from a console, where `start /wait` (like cmd) gives a windowed
// program no standard streams, the game writes into that console. The
// console is a terminal that `script` holds, which wine's console shows the
// lines on, wrapped at its 80 columns and with terminal codes among them.
TEST_F(WindowsGame, StartedFromAConsoleWritesItsLinesThere) {
    std::unique_ptr<GameProcess> console;
    ASSERT_TRUE(runs(Program{{"script", "--quiet", "--return", "--command", "wine start /wait zarkovane.exe --help",
                              "/dev/null"}},
                     console));
    const std::string shown = std::regex_replace(console->standard_output(),
                                                 std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r|\n"), "");

    std::unique_ptr<GameProcess> redirected;
    ASSERT_TRUE(runs(Program{{"wine", WINDOWS_GAME, "--help"}}, redirected));
    const std::string usage = std::regex_replace(redirected->standard_output(), std::regex("\n"), "");
    ASSERT_FALSE(usage.empty());
    EXPECT_NE(shown.find(usage), std::string::npos) << "the console showed:\n" << console->output_report();
}

// ------------------------------------------------------------------ sound

// SDL's disk driver writes what the mixer plays into a file: silence
// during the intro, then the shot once Space fires.
TEST_F(WindowsGame, FiringPlaysTheShotThroughTheMixer) {
    TempDir out;
    ASSERT_FALSE(out.path().empty());
    const fs::path samples = fs::path(out.path()) / "mixed.raw";
    ASSERT_TRUE(start_game({}, REPOSITORY, {},
                           {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + windows_path(samples.string())}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    // Polls the file until `heard` holds on its samples (16-bit stereo).
    auto wait_for_samples = [&](const std::string& what, const std::function<bool(const std::string&)>& heard) {
        const auto deadline = std::chrono::steady_clock::now() + SHORT_BOUND;
        std::string bytes;
        while (std::chrono::steady_clock::now() < deadline && game_->running()) {
            bytes = read_bytes(samples);
            if (heard(bytes)) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "not within " << SHORT_BOUND.count() << " s: " << what << " ("
                                             << bytes.size() << " bytes written)\n"
                                             << game_->output_report();
    };
    auto silent = [](const std::string& bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; });
    };
    // A tenth of a second of silence at 44100 Hz.
    ASSERT_TRUE(wait_for_samples("silence from the intro", [](const std::string& bytes) {
        return bytes.size() >= 44100 / 10 * 4;
    }));
    ASSERT_TRUE(silent(read_bytes(samples))) << "sound before anything played";

    ASSERT_TRUE(wait_for("the score line", [&](const Image& image) { return shows_score_line(image, 0, 3); }));
    x().key_down("space");
    EXPECT_TRUE(wait_for_samples("the shot's samples", [&](const std::string& bytes) { return !silent(bytes); }));
    x().key_up("space");
    EXPECT_TRUE(quits_with_q());
    EXPECT_EQ(game_->standard_output().find("Warning"), std::string::npos) << game_->output_report();
}

// ------------------------------------------------------------------ the installer

struct InstallCase {
    const char* name;
    // Where the player puts the game; empty: where the installer offers.
    bool folder_chosen;
};

void PrintTo(const InstallCase& install_case, std::ostream* out) { *out << install_case.name; }

class Installer : public WindowsGame, public ::testing::WithParamInterface<InstallCase> {};

// The installer run silently (/S, and /D= for a folder of the player's
// choice) puts the zip's files and an uninstaller into the folder, and the
// game among the Start menu's programs and the installed programs. Started
// through its Start-menu entry from elsewhere, the game finds its assets in
// its folder. The uninstaller takes all of it away again.
TEST_P(Installer, InstallsThePlayableGameAndUninstallsEveryTrace) {
    const fs::path drive_c = wine_drive_c();
    const std::set<std::string> before = paths_under(drive_c);
    TempDir chosen;
    ASSERT_FALSE(chosen.path().empty());
    const fs::path folder =
        GetParam().folder_chosen ? fs::path(chosen.path()) / "Zarkovane" : drive_c / PROGRAM_FILES_FOLDER;
    const std::string windows_folder =
        GetParam().folder_chosen ? windows_path(folder.string()) : on_drive_c(PROGRAM_FILES_FOLDER);

    Program setup{{"wine", SETUP, "/S"}};
    if (GetParam().folder_chosen) {
        setup.command.push_back("/D=" + windows_folder);
    }
    ASSERT_TRUE(runs(setup));

    // The folder: the zip's files, the same bytes, and the uninstaller.
    std::set<std::string> expected = paths_under(REPOSITORY);
    expected.insert("Uninstall.exe");
    EXPECT_EQ(paths_under(folder), expected);
    for (const std::string& path : paths_under(REPOSITORY)) {
        if (fs::is_regular_file(fs::path(REPOSITORY) / path)) {
            EXPECT_TRUE(read_bytes(folder / path) == read_bytes(fs::path(REPOSITORY) / path)) << path << " differs";
        }
    }

    // Among the installed programs, with its uninstaller.
    std::unique_ptr<GameProcess> query;
    ASSERT_TRUE(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, query));
    const std::map<std::string, std::string> entry = registry_values(query->standard_output());
    EXPECT_EQ(entry, (std::map<std::string, std::string>{
                         {"DisplayName", "Zarkovane"},
                         {"DisplayVersion", ZARKOVANE_VERSION},
                         {"Publisher", ZARKOVANE_VENDOR},
                         {"DisplayIcon", windows_folder + "\\zarkovane.exe"},
                         {"UninstallString", "\"" + windows_folder + "\\Uninstall.exe\""},
                         {"StartMenu", "Zarkovane"},
                         {"NoModify", "1"},
                         {"NoRepair", "1"},
                     }))
        << query->standard_output();

    // Started through the Start-menu entry, from another folder. `start`
    // opens the shortcut as Explorer does and returns; waiting for wine to
    // have no program left, the shell lives as long as the game.
    ASSERT_TRUE(fs::is_regular_file(drive_c / START_MENU_FOLDER / "Zarkovane.lnk"));
    const std::string shortcut = on_drive_c(START_MENU_FOLDER + "/Zarkovane.lnk");
    TempDir elsewhere;
    ASSERT_TRUE(start_program(Program{{"sh", "-c", "wine start \"$0\" && exec wineserver --wait", shortcut}},
                              elsewhere.path()));
    Image intro;
    EXPECT_TRUE(wait_for("GET READY! over the star field",
                         [&](const Image& image) { return shows_get_ready(image) && shows_intro_sky(image); }, &intro));
    EXPECT_TRUE(quits_with_q());

    // The uninstaller hands its work to a copy of itself and ends; the copy
    // is done when wine has no program left running.
    ASSERT_TRUE(runs(Program{{"wine", windows_folder + "\\Uninstall.exe", "/S"}}));
    ASSERT_TRUE(runs(Program{{"wineserver", "--wait"}}));
    EXPECT_FALSE(fs::exists(folder)) << "left: " << ::testing::PrintToString(paths_under(folder));
    EXPECT_TRUE(fs::is_empty(chosen.path()));
    EXPECT_TRUE(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, 1));
    EXPECT_TRUE(runs(Program{{"wine", "reg", "query", VENDOR_KEY}}, 1));
    // Nothing else changed on drive C: but for the uninstaller's copy of
    // itself in the Temp folder, which no program can delete while it runs
    // (NSIS marks it for deletion at the next restart).
    const std::set<std::string> after = paths_under(drive_c);
    std::vector<std::string> gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    EXPECT_TRUE(gone.empty()) << ::testing::PrintToString(gone);
    const std::regex uninstaller_copy(R"(users/[^/]+/Temp/~nsu[0-9]+\.tmp(/Un\.exe)?)");
    for (const std::string& path : after) {
        if (before.count(path) == 0) {
            EXPECT_TRUE(std::regex_match(path, uninstaller_copy)) << "left on drive C: " << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Installer,
    ::testing::Values(InstallCase{"ProgramFiles", false}, InstallCase{"ChosenFolder", true}),
    [](const ::testing::TestParamInfo<InstallCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------------------ bad input

struct BadInputCase {
    const char* name;
    std::vector<std::string> arguments;
    // Fills the folder the games are started in.
    std::function<void(const fs::path&)> make_folder;
    int width;
    int height;
    // How many start-up lines the case gives, at least (it does go wrong).
    size_t lines;
};

void PrintTo(const BadInputCase& bad, std::ostream* out) { *out << bad.name; }

const char* const ASSET_PATHS[] = {
    "assets/sounds/bullet_shoot.wav", "assets/sounds/enemy_explosion.wav", "assets/sounds/player_explosion.wav",
    "assets/images/stars_background.png", "assets/fonts/arial.ttf",
};

class BadInput : public WindowsGame, public ::testing::WithParamInterface<BadInputCase> {};

// The Windows game and the desktop game, started alike, open the same window
// and write the same start-up lines, to the letter.
TEST_P(BadInput, GivesTheDesktopGamesWordsAndWindow) {
    const BadInputCase& bad = GetParam();
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    bad.make_folder(folder.path());

    Program desktop{{DESKTOP_GAME}};
    Program windows{{"wine", WINDOWS_GAME}};
    for (Program* program : {&desktop, &windows}) {
        program->command.insert(program->command.end(), bad.arguments.begin(), bad.arguments.end());
    }
    std::string desktop_output;
    ASSERT_TRUE(plays_and_quits(desktop, folder.path(), bad.width, bad.height, desktop_output));
    std::string windows_output;
    ASSERT_TRUE(plays_and_quits(windows, folder.path(), bad.width, bad.height, windows_output));

    // Without a font, each frame warns about its text: as many as were drawn.
    const std::regex text_warning("Warning: Font is null, cannot render text\n");
    auto start_up = [&](const std::string& output) { return std::regex_replace(output, text_warning, ""); };
    EXPECT_EQ(start_up(windows_output), start_up(desktop_output));
    const std::string lines = start_up(desktop_output);
    EXPECT_GE(static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')), bad.lines) << desktop_output;
    EXPECT_EQ(std::regex_search(windows_output, text_warning), std::regex_search(desktop_output, text_warning))
        << "text warnings from one game only";
}

INSTANTIATE_TEST_SUITE_P(
    SameAsOnLinux, BadInput,
    ::testing::Values(
        BadInputCase{"BrokenAssets",
                     {},
                     [](const fs::path& folder) {
                         for (const char* path : ASSET_PATHS) {
                             fs::create_directories((folder / path).parent_path());
                             std::ofstream(folder / path) << "not what the name says";
                         }
                     },
                     800, 600, 6},
        BadInputCase{"FoldersForAssets",
                     {},
                     [](const fs::path& folder) {
                         for (const char* path : ASSET_PATHS) {
                             fs::create_directories(folder / path);
                         }
                     },
                     800, 600, 6},
        // Option values are read as far as they are a number, whatever the
        // command line's quoting on Windows made of the spaces.
        BadInputCase{"OddOptionValues",
                     {"--width", " +640px", "--height", "480.9", "--fast"},
                     [](const fs::path& folder) { fs::copy(REPOSITORY + "/assets", folder / "assets",
                                                           fs::copy_options::recursive); },
                     640, 480, 1}),
    [](const ::testing::TestParamInfo<BadInputCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
