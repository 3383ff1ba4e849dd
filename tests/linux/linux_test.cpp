// The portable Linux game played as players meet it: unpacked from its
// tarball into a folder whose name has spaces and letters of several
// languages, on minimal Debian 11 and Debian 12 systems that have no SDL,
// only the X client libraries and Mesa's OpenGL driver (prepare.sh), and
// started from the player's home folder, on the end-to-end tests' private X
// server. A system without an OpenGL driver gets the game's own failure
// line, and the README's way around it.
//
// The game runs in its root through platform/linux/in_root.sh; the fonts
// and pictures the screen is compared with are those of the unpacked folder.
// Nothing waits for a fixed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "screen.h"
#include "x_session.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string STAGE = ZARKOVANE_LINUX_STAGE;
const std::string IN_ROOT = ZARKOVANE_IN_ROOT;
const std::string PLAYER_HOME = "/home/player";
// The unpacked folder as the player sees it inside the root.
const std::string GAME_FOLDER = std::string(ZARKOVANE_PLAYER_FOLDER) + "/" + fs::path(REPOSITORY).filename().string();
const std::string LAUNCHER = GAME_FOLDER + "/zarkovane";
// The player's folder for what the game writes that a test reads: SDL's
// disk driver writes what the mixer plays there.
const std::string OUT = PLAYER_HOME + "/out";
const std::vector<std::string> SOUND_INTO_A_FILE = {"SDL_AUDIODRIVER=disk",
                                                    "SDL_DISKAUDIOFILE=" + OUT + "/mixed.raw"};

// `command` run in the root `root` as the player runs it: from the home
// folder, with the game unpacked in the player's folder and `out` (a folder
// of this machine) as OUT.
Program in_root(const std::string& root, const std::string& out, const std::vector<std::string>& command) {
    Program program{{IN_ROOT, STAGE + "/roots/" + root, "--ro-bind", REPOSITORY, GAME_FOLDER, "--bind", out, OUT,
                     "--setenv", "HOME", PLAYER_HOME, "--chdir", PLAYER_HOME, "--"}};
    program.command.insert(program.command.end(), command.begin(), command.end());
    return program;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool silent(const std::string& samples) {
    return std::all_of(samples.begin(), samples.end(), [](char byte) { return byte == 0; });
}

class PortableGame : public ZarkovaneE2E {
protected:
    void SetUp() override {
        ZarkovaneE2E::SetUp();
        ASSERT_FALSE(out_.path().empty());
    }

    // Starts `command` in `root` and waits for the game's window.
    ::testing::AssertionResult start_in(const std::string& root, const std::vector<std::string>& command,
                                        const std::vector<std::string>& environment = SOUND_INTO_A_FILE) {
        return start_program(in_root(root, out_.path(), command), out_.path(), environment);
    }

    // Polls what the mixer has played until `heard` holds on it.
    ::testing::AssertionResult wait_for_samples(const std::string& what,
                                                const std::function<bool(const std::string&)>& heard) {
        const auto deadline = std::chrono::steady_clock::now() + SHORT_BOUND;
        std::string samples;
        while (std::chrono::steady_clock::now() < deadline && game_->running()) {
            samples = read_bytes(fs::path(out_.path()) / "mixed.raw");
            if (heard(samples)) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "not within " << SHORT_BOUND.count() << " s: " << what << " ("
                                             << samples.size() << " bytes played)\n"
                                             << game_->output_report();
    }

    TempDir out_;
};

// ------------------------------------------------------------------ played in each root

struct RootCase {
    const char* name;
    const char* root;
    // The launcher by its full path, or the command `zarkovane` that the
    // desktop entry runs, found through the link the README has the player
    // make in ~/.local/bin.
    bool through_the_menu_command;
};

void PrintTo(const RootCase& root_case, std::ostream* out) { *out << root_case.name; }

class PlayedIn : public PortableGame, public ::testing::WithParamInterface<RootCase> {};

TEST_P(PlayedIn, ARootWithoutSdlFromTheHomeFolderWithSoundUntilQ) {
    std::vector<std::string> command = {LAUNCHER};
    if (GetParam().through_the_menu_command) {
        command = {"bash", "-c",
                   R"(mkdir -p ~/.local/bin && ln -sf "$1" ~/.local/bin/zarkovane && PATH=~/.local/bin:$PATH exec zarkovane)",
                   "menu", LAUNCHER};
    }
    ASSERT_TRUE(start_in(GetParam().root, command));

    // Its assets found from the home folder: the star field exactly as the
    // picture has it, the text in its font.
    Image intro;
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }, &intro));

    // The arrows move the ship. At the left edge, out of the formation's
    // line of fire, it waits while the wave lands and sweeps right: there
    // from the intro on, however slowly this test is served on a busy
    // machine.
    ASSERT_TRUE(steer_ship("Right", "the ship moved right", [](int middle) { return middle >= 450; }));
    ASSERT_TRUE(steer_ship("Left", "the ship at the left edge", [](int middle) { return middle <= 25; }));
    EXPECT_TRUE(shows_intro_sky(intro));
    EnemyPixels swept;
    ASSERT_TRUE(wait_for("the formation swept right, the ship unhurt", [&](const Image& image) {
        swept = enemy_pixels(image, 0, 540);
        return swept.max_x >= 740 && shows_score_line(image, 0, 3);
    }));
    EXPECT_GE(swept.bottom_row, 180) << "more rows flown in";

    // Nothing has fired or been hit yet: what the mixer played is silence.
    ASSERT_TRUE(wait_for_samples("a tenth of a second of sound",
                                 [](const std::string& samples) { return samples.size() >= 44100 / 10 * 4; }));
    EXPECT_TRUE(silent(read_bytes(fs::path(out_.path()) / "mixed.raw"))) << "sound before anything played";

    // Space fires, and the shot is heard.
    x().key_down("space");
    EXPECT_TRUE(wait_for_samples("the shot's samples", [](const std::string& samples) { return !silent(samples); }));
    x().key_up("space");
    EXPECT_TRUE(quits_with_q());
    EXPECT_EQ(game_->standard_output().find("Warning"), std::string::npos) << game_->output_report();
}

INSTANTIATE_TEST_SUITE_P(
    Debian, PlayedIn,
    ::testing::Values(RootCase{"Debian11ByItsPath", "debian11", false},
                      RootCase{"Debian12ThroughTheMenuCommand", "debian12", true}),
    [](const ::testing::TestParamInfo<RootCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------------------ without OpenGL

// With no OpenGL driver the game cannot draw: it says so in its own words,
// the line that README.txt shows, and ends.
TEST_F(PortableGame, WithoutOpenGlSaysWhyAndEnds) {
    game_ = std::make_unique<GameProcess>(x(), in_root("debian12-without-gl", out_.path(), {LAUNCHER}), out_.path(),
                                          SOUND_INTO_A_FILE);
    ASSERT_TRUE(game_->started()) << game_->error();
    ASSERT_TRUE(game_->wait_for_exit(EXIT_BOUND).has_value()) << "the game still runs\n" << game_->output_report();
    const std::string errors = game_->standard_error();
    ASSERT_FALSE(errors.empty()) << game_->output_report();
    const std::string line = errors.substr(0, errors.find('\n'));
    EXPECT_EQ(line.rfind("Failed to create renderer: ", 0), 0u) << game_->output_report();
    EXPECT_EQ(errors, line + "\n") << "one line";
    const std::string readme = read_bytes(fs::path(REPOSITORY) / "README.txt");
    EXPECT_NE(readme.find("\n    " + line + "\n"), std::string::npos) << "README.txt does not show: " << line;
    EXPECT_FALSE(x().find_window("Zarkovane").has_value());
}

// README.txt's way around it: SDL's software renderer.
TEST_F(PortableGame, WithoutOpenGlPlaysOnTheProcessorWhenAskedTo) {
    std::vector<std::string> environment = SOUND_INTO_A_FILE;
    environment.push_back("SDL_RENDER_DRIVER=software");
    ASSERT_TRUE(start_in("debian12-without-gl", {LAUNCHER}, environment));
    Image intro;
    ASSERT_TRUE(wait_for("GET READY!", [&](const Image& image) { return shows_get_ready(image); }, &intro));
    EXPECT_TRUE(shows_intro_sky(intro));
    EXPECT_TRUE(steer_ship("Left", "the ship moved left", [](int middle) { return middle <= 250; }));
    EXPECT_TRUE(quits_with_q());
}

}  // namespace
