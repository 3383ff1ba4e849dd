// What only the Windows game has, tested under wine as a player meets it: the
// usage text and the console it is started from, the folder it enters
// wherever it is started from, the message box of a start that fails, its
// readme, its sounds through SDL's mixer, the silent installer with its
// Start-menu entry, installed-programs entry and uninstaller; and, for bad
// input, the very words and window of the desktop game.
//
// The game is the one from the unpacked zip (REPOSITORY), run through wine in
// this test program's own wine prefix; nothing waits for a fixed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "wine_fixture.h"

namespace {

using namespace wine_test;

const std::string DESKTOP_GAME = ZARKOVANE_DESKTOP_EXECUTABLE;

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

// ------------------------------------------------------------------ where it is started

struct StartCase {
    const char* name;
    // The folder the game's folder is copied into, under a fresh one; empty:
    // the unpacked zip's folder itself.
    const char* parent;
};

void PrintTo(const StartCase& start_case, std::ostream* out) { *out << start_case.name; }

class StartedByItsPath : public WindowsGame, public ::testing::WithParamInterface<StartCase> {};

// Started by its full path from another folder (a console, a script, "open
// with"), the game finds its assets in its own folder, also where that
// folder's name has spaces and letters outside any code page.
TEST_P(StartedByItsPath, FindsItsAssetsFromAnotherFolder) {
    TempDir games;
    TempDir elsewhere;
    ASSERT_FALSE(games.path().empty() || elsewhere.path().empty());
    std::string game = WINDOWS_GAME;
    if (*GetParam().parent != '\0') {
        const fs::path folder = fs::u8path(games.path()) / fs::u8path(GetParam().parent) / "Zarkovane";
        fs::create_directories(folder.parent_path());
        fs::copy(REPOSITORY, folder, fs::copy_options::recursive);
        game = (folder / "zarkovane.exe").u8string();
    }
    ASSERT_TRUE(start_program(Program{{"wine", game}}, elsewhere.path()));
    EXPECT_TRUE(wait_for("GET READY! over the star field",
                         [&](const Image& image) { return shows_get_ready(image) && shows_intro_sky(image); }));
    EXPECT_TRUE(quits_with_q());
    // Every sound and the font loaded: no warning.
    EXPECT_EQ(game_->standard_output().find("Warning"), std::string::npos) << game_->output_report();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StartedByItsPath,
    ::testing::Values(StartCase{"TheZipsFolder", ""},
                      StartCase{"SpacesAndUmlauts", "Spiele f\u00fcr sp\u00e4ter \u0141\u00f3d\u017a \u65e5\u672c"}),
    [](const ::testing::TestParamInfo<StartCase>& param_info) { return std::string(param_info.param.name); });

// A game that cannot start at all (no window can be that large) writes its
// failure line where the desktop game writes it, to standard error. Started
// without a console and with nowhere for that line to go (by `start`, as
// Explorer starts it), it shows the line in a message box instead, and ends
// once the player has read it.
TEST_F(WindowsGame, FailedStartWithoutAConsoleShowsItsLineInAMessageBox) {
    const std::vector<std::string> too_large = {"--width", "100000"};
    std::unique_ptr<GameProcess> desktop;
    Program desktop_game{{DESKTOP_GAME}};
    desktop_game.command.insert(desktop_game.command.end(), too_large.begin(), too_large.end());
    ASSERT_TRUE(runs(desktop_game, desktop));
    std::string line = desktop->standard_error();
    ASSERT_EQ(line.rfind("Failed to create window: ", 0), 0u) << desktop->output_report();
    line.erase(line.find_last_not_of('\n') + 1);

    // With standard error sent to a file, the line goes there, and no box
    // waits for anyone.
    std::unique_ptr<GameProcess> redirected;
    Program windows_game{{"wine", WINDOWS_GAME}};
    windows_game.command.insert(windows_game.command.end(), too_large.begin(), too_large.end());
    ASSERT_TRUE(runs(windows_game, redirected));
    EXPECT_EQ(redirected->standard_error(), line + "\n");

    Program started{{"wine", "start", "/wait", "zarkovane.exe"}};
    started.command.insert(started.command.end(), too_large.begin(), too_large.end());
    game_ = std::make_unique<GameProcess>(x(), started, REPOSITORY);
    std::vector<Control> box;
    ASSERT_TRUE(wait_for_text("Zarkovane", line, &box));
    EXPECT_TRUE(shown_control(box, "OK")) << listing_of(box);

    // Closed by the player (OK, or the window's close button), the box lets
    // the game end, with status 0 as ever.
    const std::optional<Window> window = x().find_window("Zarkovane");
    ASSERT_TRUE(window);
    x().request_close(*window);
    EXPECT_EQ(game_->wait_for_exit(EXIT_BOUND), 0) << game_->output_report();
}

// The readme in the game's folder: plain text with Windows' line ends, the
// game's options as its usage text gives them, where its licences are (the
// paths it names are there) and the project's address.
TEST_F(WindowsGame, ReadmeTellsThePlayerInWindowsLines) {
    const std::string readme = read_bytes(fs::path(REPOSITORY) / "README.txt");
    const auto line_feeds = std::count(readme.begin(), readme.end(), '\n');
    std::ptrdiff_t line_ends = 0;
    for (auto at = readme.find("\r\n"); at != std::string::npos; at = readme.find("\r\n", at + 2)) {
        ++line_ends;
    }
    EXPECT_GT(line_feeds, 20);
    EXPECT_EQ(line_ends, line_feeds) << "lines that do not end in CR LF";
    EXPECT_NE(readme.find(ZARKOVANE_HOMEPAGE), std::string::npos);

    std::unique_ptr<GameProcess> help;
    ASSERT_TRUE(runs(Program{{"wine", WINDOWS_GAME, "--help"}}, help));
    const std::string usage = help->standard_output();
    const std::regex option(R"((^|\s)(--?[a-z]+))");
    int options = 0;
    for (std::sregex_iterator match(usage.begin(), usage.end(), option), end; match != end; ++match, ++options) {
        EXPECT_NE(readme.find((*match)[2].str()), std::string::npos) << (*match)[2];
    }
    EXPECT_GE(options, 4) << usage;

    for (std::string licence : {"LICENSE.txt", "licenses", "assets\\fonts\\LICENSE.txt"}) {
        EXPECT_NE(readme.find(licence), std::string::npos) << licence;
        std::replace(licence.begin(), licence.end(), '\\', '/');
        EXPECT_TRUE(fs::exists(fs::path(REPOSITORY) / licence)) << licence;
    }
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

// ------------------------------------------------------------------ the renderer

// With no renderer named, the game starts with Direct3D, as a player's does,
// and moves on to the software renderer where Direct3D cannot keep the pace
// asked of it: here more than the game's 60 passes a second, which no
// renderer keeps on any machine. It says so in a line of its own and plays
// on, the intro going on to the score line.
TEST_F(WindowsGame, ASlowRendererGivesWayToTheSoftwareOne) {
    // The harness's renderer for the Windows tests, unset.
    ASSERT_TRUE(start_game({}, REPOSITORY, {}, {"SDL_RENDER_DRIVER", "ZARKOVANE_MIN_PASSES_PER_SECOND=1000"}));
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }));

    const std::regex gave_way(R"(The direct3d renderer drew [0-9]+\.[0-9] frames a second here; )"
                              R"(drawing with software instead\.)");
    const auto deadline = std::chrono::steady_clock::now() + SHORT_BOUND;
    while (std::chrono::steady_clock::now() < deadline && game_->running() &&
           !std::regex_search(game_->standard_error(), gave_way)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::regex_search(game_->standard_error(), gave_way)) << game_->output_report();
    EXPECT_TRUE(wait_for("the score line after the change", [&](const Image& image) {
        return shows_score_line(image, 0, 3);
    }));
    EXPECT_TRUE(quits_with_q());
}

// ------------------------------------------------------------------ the installer

struct InstallCase {
    const char* name;
    // Where the player puts the game, under a folder of the test's own;
    // empty: where the installer offers.
    const char* folder;
};

void PrintTo(const InstallCase& install_case, std::ostream* out) { *out << install_case.name; }

class Installer : public WindowsGame, public ::testing::WithParamInterface<InstallCase> {};

// The installer run silently (/S, and /D= for a folder of the player's
// choice, last and unquoted, spaces and all, as typed in a console) puts
// the zip's files and an uninstaller into the folder, and the game among
// the Start menu's programs and the installed programs. Started through its
// Start-menu entry from elsewhere, the game finds its assets in its folder.
// The uninstaller, named as itself, run as the entry's quiet command, takes
// all of it away again: the folders the installer made for it, and the
// key that earlier versions left. Its copy of itself in the Temp folder is
// gone at the next restart.
TEST_P(Installer, InstallsThePlayableGameAndUninstallsEveryTrace) {
    const fs::path drive_c = wine_drive_c();
    const std::set<std::string> before = paths_under(drive_c);
    // The empty key of the game's maker that earlier versions left behind:
    // they kept a key of theirs under it and removed only that.
    ASSERT_TRUE(runs(Program{{"wine", "reg", "add", VENDOR_KEY + "\\Zarkovane"}}));
    ASSERT_TRUE(runs(Program{{"wine", "reg", "delete", VENDOR_KEY + "\\Zarkovane", "/f"}}));
    TempDir chosen;
    ASSERT_FALSE(chosen.path().empty());
    const bool folder_chosen = *GetParam().folder != '\0';
    const fs::path folder = folder_chosen ? fs::path(chosen.path()) / GetParam().folder : drive_c / PROGRAM_FILES_FOLDER;
    const std::string windows_folder = folder_chosen ? windows_path(folder.string()) : on_drive_c(PROGRAM_FILES_FOLDER);

    std::string setup = "\"" + windows_path(SETUP) + "\" /S";
    if (folder_chosen) {
        setup += " /D=" + windows_folder;
    }
    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "line", setup}}));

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
    // Its size in KiB: what the folder holds, give or take a file system's
    // rounding.
    const std::string size = entry.count("EstimatedSize") != 0 ? entry.at("EstimatedSize") : "";
    std::uintmax_t bytes = 0;
    for (const std::string& path : paths_under(folder)) {
        bytes += fs::is_regular_file(folder / path) ? fs::file_size(folder / path) : 0;
    }
    ASSERT_TRUE(std::regex_match(size, std::regex("0x[0-9a-f]+"))) << query->standard_output();
    EXPECT_NEAR(static_cast<double>(std::stoul(size, nullptr, 16)), bytes / 1024.0, bytes / 1024.0 / 20);
    std::map<std::string, std::string> others = entry;
    others.erase("EstimatedSize");
    std::map<std::string, std::string> expected_entry{
                          {"DisplayName", "Zarkovane"},
                          {"DisplayVersion", ZARKOVANE_VERSION},
                          {"Publisher", ZARKOVANE_VENDOR},
                          {"DisplayIcon", windows_folder + "\\zarkovane.exe"},
                          {"InstallLocation", windows_folder},
                          {"UninstallString", "\"" + windows_folder + "\\Uninstall.exe\""},
                          {"QuietUninstallString", "\"" + windows_folder + "\\Uninstall.exe\" /S"},
                          {"URLInfoAbout", ZARKOVANE_HOMEPAGE},
                          {"HelpLink", std::string(ZARKOVANE_HOMEPAGE) + "#readme"},
                          {"StartMenu", "Zarkovane"},
                          {"NoModify", "0x1"},
                          {"NoRepair", "0x1"},
                      };
    // The first of the folders that the installer made, where it made more
    // than the game's own.
    if (folder_chosen) {
        const fs::path relative = GetParam().folder;
        if (*relative.begin() != relative) {
            expected_entry["MadeFolder"] = windows_path((fs::path(chosen.path()) / *relative.begin()).string());
        }
    }
    EXPECT_EQ(others, expected_entry) << query->standard_output();
    EXPECT_TRUE(runs(Program{{"bash", ZARKOVANE_PACKAGE_TEST, "uninstaller", (folder / "Uninstall.exe").string(),
                              ZARKOVANE_SOURCE_DIR, ZARKOVANE_VERSION}}));

    // Started through the Start-menu entry, from another folder. `start`
    // opens the shortcut as Explorer does and returns; waiting for wine to
    // have no program left, the shell lives as long as the game.
    // The Start-menu folder: the game, its readme and the uninstaller.
    EXPECT_EQ(paths_under(drive_c / START_MENU_FOLDER),
              (std::set<std::string>{"README.lnk", "Uninstall.lnk", "Zarkovane.lnk"}));
    // No desktop shortcut unless the player asks for one.
    EXPECT_FALSE(fs::exists(drive_c / DESKTOP_SHORTCUT));
    const std::string shortcut = on_drive_c(START_MENU_FOLDER + "/Zarkovane.lnk");
    TempDir elsewhere;
    ASSERT_TRUE(start_program(Program{{"sh", "-c", "wine start \"$0\" && exec wineserver --wait", shortcut}},
                              elsewhere.path()));
    Image intro;
    EXPECT_TRUE(wait_for("GET READY! over the star field",
                         [&](const Image& image) { return shows_get_ready(image) && shows_intro_sky(image); }, &intro));
    EXPECT_TRUE(quits_with_q());

    // The uninstaller hands its work to a copy of itself and ends; win_probe
    // waits for the copy too.
    ASSERT_TRUE(runs(Program{{"wine", WIN_PROBE, "line", entry.at("QuietUninstallString")}}));
    EXPECT_FALSE(fs::exists(folder)) << "left: " << ::testing::PrintToString(paths_under(folder));
    EXPECT_TRUE(fs::is_empty(chosen.path()));
    EXPECT_TRUE(runs(Program{{"wine", "reg", "query", UNINSTALL_KEY}}, 1));
    EXPECT_TRUE(runs(Program{{"wine", "reg", "query", VENDOR_KEY}}, 1));
    // Nothing else changed on drive C: but for the uninstaller's copy of
    // itself in the Temp folder, which no program can delete while it runs:
    // it is marked for deletion at the next restart, its folder too.
    const std::regex uninstaller_copy(R"(users/[^/]+/Temp/~nsu[0-9]+\.tmp(/Un\.exe)?)");
    for (const bool restarted : {false, true}) {
        const std::set<std::string> after = paths_under(drive_c);
        std::vector<std::string> gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
        EXPECT_TRUE(gone.empty()) << ::testing::PrintToString(gone);
        for (const std::string& path : after) {
            if (before.count(path) == 0) {
                EXPECT_TRUE(!restarted && std::regex_match(path, uninstaller_copy))
                    << "left on drive C: " << path << (restarted ? " after a restart" : "");
            }
        }
        if (!restarted) {
            ASSERT_TRUE(runs(Program{{"wine", "wineboot", "--restart"}}));
            ASSERT_TRUE(runs(Program{{"wineserver", "--wait"}}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Installer,
    ::testing::Values(InstallCase{"ProgramFiles", ""}, InstallCase{"ChosenFolder", "Zarkovane"},
                      InstallCase{"NewFoldersWithSpaces", "My Games/Arcade Shooters/Zarkovane"}),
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
// and write the same start-up lines, to the letter. The Windows game reads
// the assets of its own folder, so it lies in the folder it is started in.
TEST_P(BadInput, GivesTheDesktopGamesWordsAndWindow) {
    const BadInputCase& bad = GetParam();
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    bad.make_folder(folder.path());
    const fs::path windows_game = fs::path(folder.path()) / "zarkovane.exe";
    fs::copy_file(WINDOWS_GAME, windows_game);

    Program desktop{{DESKTOP_GAME}};
    Program windows{{"wine", windows_game.string()}};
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
        BadInputCase{"NoAssets", {}, [](const fs::path&) {}, 800, 600, 6},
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
