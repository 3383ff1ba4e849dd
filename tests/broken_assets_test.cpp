// Whatever sits at an asset's path, the game starts, warns about that one
// asset only, and plays on without it: at start-up and at every restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asset_files.h"
#include "game.h"
#include "harness.h"
#include "random.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

enum class Breakage {
    missing,
    empty,
    cut_in_half,
    random_bytes,
    directory,
    link_loop,
    link_to_dev_zero,
    named_pipe,
    link_to_pagemap,
    huge_sparse,
    padded_to_the_bound,
    padded_past_the_bound,
};

struct Kind {
    Breakage breakage;
    const char* name;
    // The reason given in the warning, when the game gives its own.
    const char* reason;
    // The file still holds the whole asset, and loads.
    bool loads;
};

const Kind kinds[] = {
    {Breakage::missing, "missing", nullptr, false},
    {Breakage::empty, "empty", nullptr, false},
    {Breakage::cut_in_half, "cut in half", nullptr, false},
    {Breakage::random_bytes, "random bytes", nullptr, false},
    {Breakage::directory, "a directory", "not a regular file", false},
    {Breakage::link_loop, "a symbolic-link loop", nullptr, false},
    {Breakage::link_to_dev_zero, "a link to /dev/zero", "not a regular file", false},
    {Breakage::named_pipe, "a named pipe", "not a regular file", false},
    // A regular file that reports no size and never ends.
    {Breakage::link_to_pagemap, "a link to /proc/self/pagemap", "larger than 64 MB", false},
    {Breakage::huge_sparse, "a 64 GB sparse file", "larger than 64 MB", false},
    // The asset followed by zeros, up to the last byte the game reads, and
    // one byte beyond it.
    {Breakage::padded_to_the_bound, "padded to exactly 64 MB", nullptr, true},
    {Breakage::padded_past_the_bound, "padded to 64 MB and one byte", "larger than 64 MB", false},
};

struct Asset {
    const char* path;
    const char* warning;  // the first line the broken file gives; none for the icon
    // Its library reads what there is of a file cut short: the first half of
    // a sound, the glyphs in the first half of a font. A PNG cut short does
    // not decode.
    bool half_loads;
};

const Asset assets[] = {
    {SHOOT_WAV, "Warning: Could not load bullet sound: ", true},
    {ENEMY_EXPLOSION_WAV, "Warning: Could not load explosion sound: ", true},
    {PLAYER_EXPLOSION_WAV, "Warning: Could not load player explosion sound: ", true},
    {BACKGROUND_PNG, "Warning: Could not load background image: ", false},
    {FONT_TTF, "Warning: Could not load assets/fonts/arial.ttf: ", true},
    // Without its icon the window keeps the desktop's, and nothing is said.
    {"assets/images/icon.png", nullptr, false},
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void break_asset(const WorkingDirectory& directory, const std::string& relative, Breakage breakage) {
    const fs::path path = directory.path() / relative;
    const std::string original = read_file(path);
    fs::remove(path);
    switch (breakage) {
        case Breakage::missing:
            break;
        case Breakage::empty:
            directory.write(relative, "");
            break;
        case Breakage::cut_in_half:
            directory.write(relative, original.substr(0, original.size() / 2));
            break;
        case Breakage::random_bytes:
            directory.corrupt(relative);
            break;
        case Breakage::directory:
            fs::create_directory(path);
            break;
        case Breakage::link_loop:
            fs::create_symlink(path.filename(), path);
            break;
        case Breakage::link_to_dev_zero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Breakage::named_pipe:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Breakage::link_to_pagemap:
            fs::create_symlink("/proc/self/pagemap", path);
            break;
        case Breakage::huge_sparse:
            directory.write(relative, original);
            fs::resize_file(path, std::uintmax_t{64} << 30);
            break;
        case Breakage::padded_to_the_bound:
        case Breakage::padded_past_the_bound:
            directory.write(relative, original);
            fs::resize_file(path, static_cast<std::uintmax_t>(MAX_ASSET_BYTES) +
                                      (breakage == Breakage::padded_past_the_bound ? 1 : 0));
            break;
    }
}

// The lines a broken `asset` gives: its own warning, and for the font the
// attempt without a file name, which gives none. Start-up also announces
// the font when that one loads.
std::vector<std::string> expected_lines(const Asset& asset, bool loads, bool at_start_up) {
    const bool is_font = asset.path == std::string(FONT_TTF);
    std::vector<std::string> lines;
    if (!loads && asset.warning != nullptr) {
        lines.push_back(asset.warning);
    }
    if (!loads && is_font) {
        lines.push_back("Warning: Could not load default font: ");
    } else if (at_start_up) {
        lines.push_back("Successfully loaded assets/fonts/arial.ttf");
    }
    return lines;
}

// Exactly these lines, and the first one says why when the game gives its
// own reason.
void expect_lines(const std::string& output, const std::vector<std::string>& prefixes, const char* reason) {
    expect_message_lines(output, prefixes);
    const std::vector<std::string> lines = lines_of(output);
    if (reason != nullptr && !lines.empty()) {
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
    }
}

// Only the broken asset, if any, is missing from the game.
void expect_only_missing(const Game& game, const Asset& broken, bool loads) {
    const std::string path = loads ? "" : broken.path;
    EXPECT_EQ(game.shoot_sound == nullptr, path == SHOOT_WAV);
    EXPECT_EQ(game.enemy_explosion_sound == nullptr, path == ENEMY_EXPLOSION_WAV);
    EXPECT_EQ(game.player_explosion_sound == nullptr, path == PLAYER_EXPLOSION_WAV);
    EXPECT_EQ(game.background_texture == nullptr, path == BACKGROUND_PNG);
    EXPECT_EQ(game.font == nullptr, path == FONT_TTF);
}

void play_a_little(Game& game) {
    for (int frame = 0; frame < 5; ++frame) {
        game.handle_events();
        game.update();
        game.draw();
    }
    EXPECT_TRUE(game.running);
}

// A loader that read a device for ever, or blocked on a pipe, would hang the
// test; the watchdog ends the process instead, saying which case it was,
// which fails it. Reading for ever is caught by the processor time, which a
// busy machine does not stretch: 30 s, many times the second or so a case
// takes. Blocked, a loader uses none, and the wall clock ends it: ten
// minutes, far past anything the load on a shared machine makes of a case.
class Watchdog {
public:
    static constexpr int CPU_SECONDS = 30;
    static constexpr unsigned WALL_SECONDS = 600;

    explicit Watchdog(const std::string& what) {
        std::snprintf(message_, sizeof message_,
                      "The watchdog ended the test: %s took more than %d s of processor time or %u s in all\n",
                      what.c_str(), CPU_SECONDS, WALL_SECONDS);
        std::signal(SIGPROF, fire);
        std::signal(SIGALRM, fire);
        set_cpu_timer(CPU_SECONDS);
        alarm(WALL_SECONDS);
    }
    ~Watchdog() {
        set_cpu_timer(0);
        alarm(0);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static void set_cpu_timer(int seconds) {
        itimerval timer{};
        timer.it_value.tv_sec = seconds;
        setitimer(ITIMER_PROF, &timer, nullptr);
    }
    static void fire(int) {
        if (write(STDERR_FILENO, message_, std::strlen(message_)) < 0) {
            // Nothing more can be said.
        }
        std::abort();
    }
    static inline char message_[512] = "";
};

TEST(BrokenAssetsTest, EachBrokenFileGivesOnlyItsOwnWarningAndTheGamePlaysOn) {
    reset_globals();
    seed_random(1);
    for (const Asset& asset : assets) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(asset.path) + " " + kind.name);
            WorkingDirectory directory;
            break_asset(directory, asset.path, kind.breakage);
            const Watchdog watchdog(std::string(asset.path) + " " + kind.name);
            const bool loads = kind.loads || (kind.breakage == Breakage::cut_in_half && asset.half_loads);
            // A silent asset gives no reason either.
            const char* reason = asset.warning != nullptr ? kind.reason : nullptr;

            CapturedOutput start_up(1);
            Game game;
            const std::string start_up_lines = start_up.text();
            ASSERT_TRUE(game.running);
            expect_lines(start_up_lines, expected_lines(asset, loads, true), reason);
            expect_only_missing(game, asset, loads);
            play_a_little(game);

            CapturedOutput restart(1);
            game.restart();
            const std::string restart_lines = restart.text();
            expect_lines(restart_lines, expected_lines(asset, loads, false), reason);
            expect_only_missing(game, asset, loads);
            play_a_little(game);
        }
    }
}

}  // namespace
