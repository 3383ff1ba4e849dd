// The command line, start-up and its messages, the settings push, restart and
// the main loop, on a real headless Game.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "game.h"
#include "harness.h"
#include "random.h"

using namespace test_support;

namespace {

// What a game holds when it begins, at start-up and after a restart alike.
void expect_new_game(const Game& game) {
    // The start position follows from the default 800 by 600 window: half the width less 25 gives
    // 375, and the height less 50 gives 550. A caller must therefore use this with the default
    // size.
    EXPECT_EQ(game.player.x, 375.0f);
    EXPECT_EQ(game.player.y, 550.0f);
    EXPECT_EQ(game.player.color, GREEN);
    EXPECT_TRUE(game.enemies.empty());
    EXPECT_TRUE(game.player_bullets.empty());
    EXPECT_TRUE(game.enemy_bullets.empty());
    EXPECT_TRUE(game.incoming_enemies.empty());
    EXPECT_TRUE(game.explosions.empty());
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.enemy_direction, 1);
    EXPECT_FALSE(game.move_down);
    EXPECT_EQ(game.spawn_timer, 0);
    EXPECT_EQ(game.spawn_delay, 60);
    // The intro counts up, one for each update, so a new game stands at 0 of 120.
    EXPECT_EQ(game.intro_timer, 0);
    EXPECT_EQ(game.intro_duration, 120);
    EXPECT_TRUE(game.running);
    EXPECT_EQ(game.shoot_cooldown, 0);
    EXPECT_FALSE(game.settings.show_settings);
}

// Starts with a space because the tests put the program name in front of it. Both the in-process
// help test and the run of the real program compare against this text byte for byte, so a change
// to the usage must be made here too.
const std::string USAGE_TAIL =
    " [options]\n"
    "Options:\n"
    "  --width <pixels>    Set screen width (default: 800)\n"
    "  --height <pixels>   Set screen height (default: 600)\n"
    "  --fullscreen        Start in fullscreen mode\n"
    "  --help, -h          Show this help message\n";

// The parser writes its results into the process-wide SCREEN_WIDTH, SCREEN_HEIGHT and
// FULLSCREEN_MODE. They are reset before and after each test, so that no test starts from a size
// another one left behind.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }

    // Runs the parser on `args`, with the program name first, as main would receive them. The
    // result is true when the game should go on and false after a help option; what was written
    // goes to `output` if the caller asks for it. The arguments are taken by value because argv
    // needs writable strings, and the pointers stay good since the vector is not resized after
    // they are collected.
    bool parse(std::vector<std::string> args, std::string* output = nullptr) {
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // argv ends with a null pointer, as the language promises to main. It is not counted: argc
        // comes from args.size().
        argv.push_back(nullptr);
        std::ostringstream out;
        const bool go_on = parse_command_line(static_cast<int>(args.size()), argv.data(), out);
        if (output != nullptr) {
            *output = out.str();
        }
        return go_on;
    }
};

TEST_F(CommandLineTest, OptionsSetTheWindow) {
    struct Case {
        std::vector<std::string> args;
        int width;
        int height;
        bool fullscreen;
    };
    // An option that takes a value consumes the next argument whatever it looks like: in `--width
    // --fullscreen` the width reads "--fullscreen" as 0 and the window stays windowed. With
    // nothing after it, a final `--width` changes nothing and 800 remains. Unknown arguments are
    // passed over in silence, and of two widths the later wins.
    const Case cases[] = {
        {{"zarkovane"}, 800, 600, false},
        {{"zarkovane", "--width", "1024", "--height", "768", "--fullscreen"}, 1024, 768, true},
        {{"zarkovane", "--height", "768", "--width"}, 800, 768, false},
        {{"zarkovane", "--width", "--fullscreen"}, 0, 600, false},
        {{"zarkovane", "--width", "--height", "--height", "500"}, 0, 500, false},
        {{"zarkovane", "--width", "abc"}, 0, 600, false},
        {{"zarkovane", "--width", "1024px"}, 1024, 600, false},
        {{"zarkovane", "--height", "-5"}, 800, -5, false},
        {{"zarkovane", "--width", "  +640"}, 640, 600, false},
        {{"zarkovane", "--width", "99999999999999999999"}, 1000000, 600, false},
        {{"zarkovane", "--width", "-2147483648"}, -1000000, 600, false},
        {{"zarkovane", "-H", "-help", "help", "--HELP", "--width=5", "--widthx", "7"}, 800, 600, false},
        {{"zarkovane", "--fullscreen", "--width", "300", "--width", "400"}, 400, 600, true},
    };
    for (const Case& c : cases) {
        // Each case is judged against the defaults, so the values of the case before must go
        // first.
        reset_globals();
        std::string output;
        EXPECT_TRUE(parse(c.args, &output));
        EXPECT_EQ(output, "");
        // The whole command line, to name the failing case in the messages below.
        std::string joined;
        for (const std::string& arg : c.args) {
            joined += arg + " ";
        }
        EXPECT_EQ(SCREEN_WIDTH, c.width) << joined;
        EXPECT_EQ(SCREEN_HEIGHT, c.height) << joined;
        EXPECT_EQ(FULLSCREEN_MODE, c.fullscreen) << joined;
    }
}

TEST_F(CommandLineTest, HelpWritesTheUsageWithTheProgramNameAsReceived) {
    struct Case {
        std::vector<std::string> args;
    };
    // The last case puts options on both sides of the help option, which shows where reading
    // stops.
    const Case cases[] = {
        {{"zarkovane", "--help"}},
        {{"./build/zarkovane", "-h"}},
        {{"/opt/games/zarkovane", "--width", "1024", "--help", "--height", "5"}},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_FALSE(parse(c.args, &output));
        EXPECT_EQ(output, "Usage: " + c.args[0] + USAGE_TAIL);
    }
    // No case sets a height before its help option, and the last one has `--height 5` after it, so
    // 600 must still stand once all three have run.
    EXPECT_EQ(SCREEN_HEIGHT, 600) << "nothing after the help option is read";
}

TEST_F(CommandLineTest, OptionValuesParseLikeAtoiButSaturate) {
    struct Case {
        const char* text;
        int expected;
    };
    // Leading white space and a single sign are accepted, then digits up to the first other
    // character: "1024px" gives 1024, while "- 5" and "--5" have no digit right after the first
    // sign and give 0. Results are held between -1000000 and 1000000, so 1000001 becomes 1000000,
    // and numbers too long for an int end at the same limits.
    const Case cases[] = {
        {"1024", 1024},       {"abc", 0},          {"1024px", 1024},     {"-5", -5},
        {"", 0},              {"  \t\n42", 42},    {"+7", 7},            {"- 5", 0},
        {"--5", 0},           {"0x10", 0},         {"007", 7},           {"1000000", 1000000},
        {"1000001", 1000000}, {"-1000001", -1000000}, {"2147483648", 1000000}, {"-99999999999999999999999", -1000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_option_int(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The real program: the usage text alone on standard output, status 0, and
// no window or message, whatever came before the help option.
TEST(ProgramTest, HelpAfterOtherOptionsPrintsOnlyTheUsage) {
    const std::string program = ZARKOVANE_EXECUTABLE;
    // Standard error is folded into the pipe, so a stray warning there would break the exact
    // comparison below.
    const std::string command = program + " --width 1024 --fullscreen --help 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t n;
    // Everything is read before pclose: a child with a full pipe would otherwise wait for a reader
    // while the test waits for the child.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    // pclose returns a wait status, not an exit code; it has to be taken apart with the WIFEXITED
    // and WEXITSTATUS macros.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output, "Usage: " + program + USAGE_TAIL);
}

// The real program, run from the working directory with its environment
// changed: the names in `unset` taken out, the "NAME=value" settings of `set`
// put in. Still running after `seconds`, it is sent `signal`.
struct ProgramRun {
    // The exit status, or 128 plus the signal number if a signal ended the shell; -1 if nothing
    // could be started.
    int status;
    std::string out;
    std::string err;
};

// Runs the game with its environment changed; its standard output, standard
// error and exit status. A game that plays is sent SIGINT (which SDL turns
// into a quit) once it has written its start-up's last line, however long a
// busy machine takes to get there; one that fails must end by itself. Any
// game still running after four minutes, far past any start-up, is killed.
ProgramRun run_program(const std::vector<std::string>& unset, const std::vector<std::string>& set, bool plays) {
    // A relative name, like program-output.txt below: both files land in the current directory, so
    // the caller should hold a WorkingDirectory while this runs.
    const std::string errors = "program-errors.txt";
    // Looks every tenth of a second for the start-up's last line. `kill -0` sends nothing and only
    // asks whether the process still exists, so a game that dies before that line ends the wait as
    // well. The interrupt's own complaint is dropped because the game may be gone by then.
    const std::string until_started =
        plays ? R"(while kill -0 $game 2>/dev/null && ! grep -q "^Successfully loaded" "$out"; do sleep 0.1; done; )"
                R"(kill -INT $game 2>/dev/null; )"
              : "";
    // In the inner shell `run` becomes $0 and program-output.txt $1; after the shift, "$@" is the
    // env command built up below. It runs in the background so that its process id is known while
    // the loop watches it. Output goes to a file because grep must be able to read it during the
    // run; it is copied to the pipe after the wait, and the saved status is handed on in place of
    // cat's.
    std::string command = R"(bash -c 'out=$1; shift; "$@" >"$out" & game=$!; )" + until_started +
                          R"(wait $game; status=$?; cat "$out"; exit $status' run program-output.txt env)";
    // env wants its -u options before the NAME=value settings, and both before the program, so the
    // order of these two loops matters. The words go into the command unquoted: a name or value
    // with spaces or shell characters would be split or interpreted.
    for (const std::string& name : unset) {
        command += " -u " + name;
    }
    for (const std::string& setting : set) {
        command += " " + setting;
    }
    // With --preserve-status the game's own status comes back rather than timeout's. The interrupt
    // sent above reaches timeout, which passes it on to the game. The redirection stands outside
    // the quoted script, so it also catches what the shell itself reports.
    command += " timeout --preserve-status --kill-after=30 -s KILL 240 " + std::string(ZARKOVANE_EXECUTABLE) + " 2>" +
               errors;
    ProgramRun run{-1, "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // A fatal gtest assertion can only be used in a function that returns void, so the failure
        // is recorded by hand and the run returned with its status of -1.
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // The shell's own convention, so that a killed run cannot be mistaken for a success: signal 9
    // gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after pclose, when the command has ended and the file is complete.
    std::ifstream err(errors);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

// Without a display the game does not run unseen: start-up fails as when
// video cannot start, at once and with status 0. Asked for by name, a driver
// that shows nothing is taken as meant. The sound goes to SDL's dummy device
// throughout, so that only the video decides.
TEST(ProgramTest, WithoutADisplayStartUpFailsUnlessADriverWasAskedFor) {
    // Must outlive every run below: it holds the files run_program writes and serves as the
    // runtime directory.
    const WorkingDirectory directory;
    struct Case {
        const char* name;
        std::vector<std::string> unset;
        std::vector<std::string> set;
        bool plays;
    };
    // The variables are taken out explicitly because the machine running the tests may have a
    // display, or a driver already chosen, that the game would inherit. The last case need not
    // unset SDL_VIDEODRIVER, since its own setting replaces it.
    const Case cases[] = {
        {"no DISPLAY", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, {}, false},
        {"a DISPLAY that no server answers", {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, {"DISPLAY=:9999"}, false},
        {"dummy asked for", {"DISPLAY", "WAYLAND_DISPLAY"}, {"SDL_VIDEODRIVER=dummy"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> set = c.set;
        set.push_back("SDL_AUDIODRIVER=dummy");
        set.push_back("SDL_RENDER_DRIVER=software");
        // As a desktop session has it: without one, Wayland's library says so
        // on standard error while SDL looks for a display.
        set.push_back("XDG_RUNTIME_DIR=" + directory.path().string());
        const ProgramRun run = run_program(c.unset, set, c.plays);
        // Zero in every case, including failed start-ups, so the status cannot tell them apart;
        // the output checks below do.
        EXPECT_EQ(run.status, 0) << run.err;
        if (c.plays) {
            EXPECT_EQ(run.out, "Successfully loaded assets/fonts/arial.ttf\n");
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            expect_message_lines(run.err, {"Failed to initialize SDL: no display was found"});
        }
    }
}

// Unlike the fixtures further down, this one creates no Game. Window size, assets and drivers take
// effect while a Game is constructed, so each test arranges them first and then makes its own.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_globals();
        // Keys still held from an earlier test would act on the next game, and a held Q would end
        // its loop.
        release_all_keys();
    }
    void TearDown() override { reset_globals(); }
};

TEST_F(StartupTest, AllAssetsPresentLoadsEverythingAndSaysSoOnce) {
    // The order of these declarations matters: the assets must be in place and both streams
    // captured before the constructor runs, and the directory is destroyed last.
    WorkingDirectory directory;
    CapturedOutput out(1);
    CapturedOutput err(2);
    Game game;
    EXPECT_EQ(out.text(), "Successfully loaded assets/fonts/arial.ttf\n");
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(game.running);
    EXPECT_NE(game.window, nullptr);
    EXPECT_NE(game.renderer, nullptr);
    ASSERT_NE(game.clear_color, nullptr);
    EXPECT_EQ(*game.clear_color, BLACK);
    EXPECT_NE(game.shoot_sound, nullptr);
    EXPECT_NE(game.enemy_explosion_sound, nullptr);
    EXPECT_NE(game.player_explosion_sound, nullptr);
    EXPECT_EQ(game.background_surface, nullptr) << "freed once the texture exists";
    EXPECT_NE(game.background_texture, nullptr);
    EXPECT_NE(game.font, nullptr);
    EXPECT_NE(game.small_font, nullptr);
    EXPECT_EQ(TTF_FontHeight(game.font) > TTF_FontHeight(game.small_font), true) << "36 and 20 points";
    EXPECT_STREQ(SDL_GetWindowTitle(game.window), "Zarkovane");
    int w = 0, h = 0;
    SDL_GetWindowSize(game.window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(SDL_GetWindowFlags(game.window) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(StartupTest, FreshGameHoldsItsInitialState) {
    WorkingDirectory directory;
    CapturedOutput quiet(1);
    const Game game;
    expect_new_game(game);
    EXPECT_EQ(game.kill_count, 0);
    EXPECT_EQ(game.kills_per_life, 50);
    EXPECT_FALSE(game.shooting);

    const Settings& s = game.settings;
    // Volumes are on the mixer's scale of 0 to 128 and are cut to whole numbers: 35 percent of 128
    // is 44.8, kept as 44, and 50 percent is 64.
    EXPECT_EQ(s.sfx_volume, 44);
    EXPECT_EQ(s.music_volume, 64);
    EXPECT_FALSE(s.show_settings);
    EXPECT_EQ(s.sfx_percent, 35);
    EXPECT_EQ(s.music_percent, 50);
    EXPECT_FALSE(s.sfx_slider_hover || s.music_slider_hover || s.apply_hover || s.close_hover ||
                 s.fullscreen_hover);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.dragging_slider, NO_SLIDER);
    EXPECT_EQ(s.drag_start_x, 0);
    EXPECT_EQ(s.drag_start_value, 0);
    EXPECT_EQ(s.selected_option, FOCUS_APPLY);
    EXPECT_EQ(s.game_over_selection, GAME_OVER_RESTART);
}

// The codes keep the numbers the record has always had: the panel's Tab
// order, the ring of its arrows and the game-over entries' order are counted
// on them.
static_assert(FOCUS_SFX_SLIDER == 0 && FOCUS_MUSIC_SLIDER == 1 && FOCUS_APPLY == 2 && FOCUS_CLOSE == 3 &&
              FOCUS_FULLSCREEN == 4 && FOCUS_COUNT == 5);
static_assert(GAME_OVER_RESTART == 0 && GAME_OVER_QUIT == 1 && GAME_OVER_SETTINGS == 2 && GAME_OVER_ENTRY_COUNT == 3);
static_assert(NO_SLIDER == 0 && SFX_SLIDER == 1 && MUSIC_SLIDER == 2);

TEST_F(StartupTest, SizeAndFullscreenComeFromTheProcessWideValues) {
    WorkingDirectory directory;
    CapturedOutput quiet(1);
    // Set before the Game exists, because its constructor creates the window from these values.
    SCREEN_WIDTH = 1024;
    SCREEN_HEIGHT = 768;
    FULLSCREEN_MODE = true;
    Game game;
    ASSERT_TRUE(game.running);
    int w = 0, h = 0;
    SDL_GetWindowSize(game.window, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // SDL's desktop fullscreen flag contains this bit too, so the check holds for either kind of
    // fullscreen.
    EXPECT_NE(SDL_GetWindowFlags(game.window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(game.settings.fullscreen) << "the panel shows the command line's choice";
    // The same rule as at the default size: 1024 / 2 - 25 = 487 and 768 - 50 = 718.
    EXPECT_EQ(game.player.x, 487.0f);
    EXPECT_EQ(game.player.y, 718.0f);
}

TEST_F(StartupTest, EveryAssetMissingGivesSixWarningsInOrderAndTheGameStillRuns) {
    WorkingDirectory directory(WorkingDirectory::Assets::none);
    CapturedOutput out(1);
    CapturedOutput err(2);
    Game game;
    // Each expected text stops where the library's own reason begins. The last two belong
    // together: the default font is tried after arial.ttf has failed.
    expect_message_lines(out.text(), {
                                         "Warning: Could not load bullet sound: ",
                                         "Warning: Could not load explosion sound: ",
                                         "Warning: Could not load player explosion sound: ",
                                         "Warning: Could not load background image: ",
                                         "Warning: Could not load assets/fonts/arial.ttf: ",
                                         "Warning: Could not load default font: ",
                                     });
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(game.running);
    EXPECT_EQ(game.shoot_sound, nullptr);
    EXPECT_EQ(game.background_texture, nullptr);
    EXPECT_EQ(game.font, nullptr);
    EXPECT_EQ(game.small_font, nullptr);

    // It plays on, silent and on black, with no text.
    for (int frame = 0; frame < 200; ++frame) {
        game.update();
    }
    // Opened only now, so that it holds the text of this one frame and not the warnings of
    // start-up.
    CapturedOutput frame_out(1);
    // Puts the game past its intro, where a frame asks for two texts; each gives one warning.
    game.intro_timer = game.intro_duration;
    game.draw();
    EXPECT_EQ(read_pixel(game.renderer, 5, 5), BLACK);
    EXPECT_EQ(frame_out.text(),
              "Warning: Font is null, cannot render text\nWarning: Font is null, cannot render text\n");
}

// Each load's own warning and no crash: the other assets still load.
TEST_F(StartupTest, AGarbageAssetGivesOnlyItsOwnWarning) {
    struct Case {
        const char* file;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {SHOOT_WAV, {"Warning: Could not load bullet sound: ", "Successfully loaded assets/fonts/arial.ttf"}},
        {ENEMY_EXPLOSION_WAV,
         {"Warning: Could not load explosion sound: ", "Successfully loaded assets/fonts/arial.ttf"}},
        {PLAYER_EXPLOSION_WAV,
         {"Warning: Could not load player explosion sound: ", "Successfully loaded assets/fonts/arial.ttf"}},
        {BACKGROUND_PNG,
         {"Warning: Could not load background image: ", "Successfully loaded assets/fonts/arial.ttf"}},
        {FONT_TTF,
         {"Warning: Could not load assets/fonts/arial.ttf: ", "Warning: Could not load default font: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WorkingDirectory directory;
        // Damaged before the Game is made, since the constructor is what reads it.
        directory.corrupt(c.file);
        CapturedOutput out(1);
        {
            // The inner block ends the game before the captured text is read, so anything its
            // destructor printed would be counted as well.
            Game game;
            EXPECT_TRUE(game.running);
            // Each line checks both directions: the handle is null when its own file was damaged
            // and set in the other cases. The std::string makes this a comparison of text; two
            // char pointers would compare addresses.
            EXPECT_EQ(game.shoot_sound == nullptr, c.file == std::string(SHOOT_WAV));
            EXPECT_EQ(game.enemy_explosion_sound == nullptr, c.file == std::string(ENEMY_EXPLOSION_WAV));
            EXPECT_EQ(game.player_explosion_sound == nullptr, c.file == std::string(PLAYER_EXPLOSION_WAV));
            EXPECT_EQ(game.background_texture == nullptr, c.file == std::string(BACKGROUND_PNG));
            EXPECT_EQ(game.font == nullptr, c.file == std::string(FONT_TTF));
            // Both font sizes come from the one file, so they fail together.
            EXPECT_EQ(game.small_font == nullptr, c.file == std::string(FONT_TTF));
            game.draw();
        }
        expect_message_lines(out.text(), c.warnings);
    }
}

TEST_F(StartupTest, AWindowTooLargeForTheDriverFailsCleanly) {
    WorkingDirectory directory;
    // Saturates to 1000000 pixels, a width the driver refuses.
    SCREEN_WIDTH = parse_option_int("99999999999");
    CapturedOutput out(1);
    CapturedOutput err(2);
    Game game;
    game.run();  // returns at once
    const std::string errors = err.text();
    expect_message_lines(errors, {"Failed to create window: "});
    // The bare message with its newline is the shortest possible output; anything longer proves
    // that a reason was appended.
    EXPECT_GT(errors.size(), std::string("Failed to create window: \n").size()) << "the library's reason follows";
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(game.running);
    EXPECT_EQ(game.window, nullptr);
    EXPECT_EQ(game.renderer, nullptr);
}

TEST_F(StartupTest, ExtremeSizesStayDefinedThroughEveryLayout) {
    WorkingDirectory directory;
    // Both values end at -1000000, the lowest the parser lets through.
    SCREEN_WIDTH = parse_option_int("-2147483648");
    SCREEN_HEIGHT = parse_option_int("-99999999999");
    CapturedOutput quiet(1);
    CapturedOutput quiet_errors(2);
    Game game;
    if (!game.running) {
        GTEST_SKIP() << "the video driver refused the window";
    }
    // Every formula that uses the window size runs: the frame, the game-over
    // box and the panel, clicks and keys. The sanitizers watch the arithmetic.
    game.lives = 0;
    // Opened over a lost game, so that the panel and the game-over state exist at once.
    game.settings.show_settings = true;
    push_motion(0, 0);
    push_click(5, 5);
    push_key_press(SDLK_TAB);
    game.handle_events();
    game.update();
    game.draw();
    // A restart works out the player's start position from the window size again, here from the
    // extreme values.
    game.restart();
    EXPECT_EQ(game.lives, 3);
}

// Sizes the command line lets through unchecked leave nothing to scale the
// frame to: the game draws unscaled, as it always did, and says nothing.
TEST_F(StartupTest, SizesOfZeroOrLessAreDrawnUnscaledWithoutAWord) {
    WorkingDirectory directory;
    const int sizes[][2] = {{0, 600}, {800, 0}, {0, 0}, {-5, 600}, {800, -5}, {-800, -600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        SCREEN_WIDTH = size[0];
        SCREEN_HEIGHT = size[1];
        CapturedOutput out(1);
        CapturedOutput err(2);
        {
            Game game;
            if (game.running) {
                // Starting from -1 shows that SDL really wrote the zeros, which stand for no
                // logical size being set.
                int width = -1, height = -1;
                SDL_RenderGetLogicalSize(game.renderer, &width, &height);
                EXPECT_EQ(width, 0);
                EXPECT_EQ(height, 0);
                game.lives = 0;
                push_click(5, 5);
                game.handle_events();
                game.update();
                game.draw();
            }
        }
        const std::vector<std::string> lines = lines_of(out.text());
        const std::string errors = err.text();
        // No line at all when the window was refused, otherwise the font's success line and
        // nothing else.
        EXPECT_TRUE(lines.empty() || (lines.size() == 1 && lines[0] == "Successfully loaded assets/fonts/arial.ttf"))
            << lines.size() << " lines";
        // A window the driver refuses is the one failure there may be.
        EXPECT_TRUE(errors.empty() || starts_with(errors, "Failed to create window: ")) << errors;
    }
}

TEST_F(StartupTest, RendererFailureDestroysTheWindowOnceAndStops) {
    WorkingDirectory directory;
    // No driver of that name, and none of the others is accelerated here.
    setenv("SDL_RENDER_DRIVER", "no-such-driver", 1);
    CapturedOutput out(1);
    CapturedOutput err(2);
    {
        Game game;
        // Put back as soon as the constructor has read it. The variable belongs to the whole
        // process, and later tests need the software renderer.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        EXPECT_FALSE(game.running);
        EXPECT_EQ(game.window, nullptr);
        EXPECT_EQ(game.renderer, nullptr);
        EXPECT_EQ(game.clear_color, nullptr);
        // SDL hands out window ids counting up from 1, so the first sixteen cover any window this
        // start-up could have left.
        for (Uint32 id = 0; id < 16; ++id) {
            EXPECT_EQ(SDL_GetWindowFromID(id), nullptr) << "no window is left behind";
        }
        // With running already false the loop must return at once, without touching the missing
        // window or renderer.
        game.run();
    }
    setenv("SDL_RENDER_DRIVER", "software", 1);
    expect_message_lines(err.text(), {"Failed to create renderer: "});
    EXPECT_EQ(out.text(), "");
}

TEST_F(StartupTest, ApplySettingsReachesTheMixerAndTheWindow) {
    WorkingDirectory directory;
    CapturedOutput quiet(1);
    Game game;
    // Only the volumes are set and the percentages stay at 35 and 50. Reading back 100 and 20
    // shows that apply_settings pushes the volumes themselves.
    game.settings.sfx_volume = 100;
    game.settings.music_volume = 20;
    game.settings.fullscreen = true;
    game.apply_settings();
    for (Mix_Chunk* chunk : {game.shoot_sound, game.enemy_explosion_sound, game.player_explosion_sound}) {
        ASSERT_NE(chunk, nullptr);
        // A volume of -1 asks the mixer for the current value without changing it; the same holds
        // for the music, the channels and the channel count below.
        EXPECT_EQ(Mix_VolumeChunk(chunk, -1), 100);
    }
    EXPECT_EQ(Mix_VolumeMusic(-1), 20);
    const int channels = Mix_AllocateChannels(-1);
    ASSERT_GT(channels, 0);
    for (int channel = 0; channel < channels; ++channel) {
        EXPECT_EQ(Mix_Volume(channel, -1), 100) << "channel " << channel;
    }
    EXPECT_TRUE(FULLSCREEN_MODE);
    EXPECT_NE(SDL_GetWindowFlags(game.window) & SDL_WINDOW_FULLSCREEN, 0u);

    // The way back matters as well: the window must leave fullscreen, and a volume of 0 must
    // arrive as silence and not be taken for an unset value.
    game.settings.fullscreen = false;
    game.settings.sfx_volume = 0;
    game.apply_settings();
    EXPECT_FALSE(FULLSCREEN_MODE);
    EXPECT_EQ(SDL_GetWindowFlags(game.window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(Mix_VolumeChunk(game.shoot_sound, -1), 0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST_F(StartupTest, RunPushesTheSettingsBeforeTheFirstFrame) {
    WorkingDirectory directory;
    CapturedOutput quiet(1);
    Game game;
    // Unlike the defaults of 44 and 64, so the values read back after run can only have been
    // pushed by it; the test never calls apply_settings.
    game.settings.sfx_volume = 7;
    game.settings.music_volume = 9;
    // Ends run after one iteration.
    hold_key(SDL_SCANCODE_Q);
    game.run();
    EXPECT_EQ(Mix_VolumeChunk(game.enemy_explosion_sound, -1), 7);
    EXPECT_EQ(Mix_VolumeMusic(-1), 9);
}

// A small image in place of the star field, so a frame shows which one the
// game holds.
void write_solid_png(const std::string& path, SDL_Color color) {
    // Four pixels square is enough, since the test finds its colour at the far edge of the window:
    // the background is stretched when drawn. The fatal assertions here leave this helper only,
    // not the test that called it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, color.r, color.g, color.b));
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
}

class RestartTest : public GameTest {};

TEST_F(RestartTest, StartsANewGameButKeepsTheKillsAndTheSettings) {
    Game& g = *game;
    // Long enough to outlast the 120 updates of the intro and bring enemies into the formation, so
    // the restart has real ones to clear.
    for (int frame = 0; frame < 400; ++frame) {
        g.update();
    }
    ASSERT_FALSE(g.enemies.empty());
    // From here on nearly every field is moved away from its starting value, so that each check
    // after the restart shows a field either reset or deliberately kept.
    g.player_bullets.emplace_back(1.0f, 2.0f, false);
    g.enemy_bullets.emplace_back(1.0f, 2.0f, true);
    g.explosions.emplace_back(1.0f, 2.0f, false);
    g.score = 230;
    g.lives = 0;
    g.enemy_direction = -1;
    g.move_down = true;
    g.spawn_timer = 33;
    // The spawn delay and intro length are reset too, not just the timers that count towards them.
    g.spawn_delay = 5;
    g.intro_duration = 7;
    g.kill_count = 17;
    g.running = false;
    g.shooting = true;
    g.shoot_cooldown = 2;
    g.player.x = 12.0f;
    g.player.y = 40.0f;
    g.player.color = BLACK;
    // A reference into the game, not a copy: the checks after the restart read the live settings
    // through it.
    Settings& s = g.settings;
    // The one setting among these that a restart changes; expect_new_game wants the panel closed.
    s.show_settings = true;
    s.sfx_percent = 80;
    // Matches its percentage on the scale of 128: 80 percent is 102.4, kept as 102, and 10 percent
    // for the music is 12.8, kept as 12.
    s.sfx_volume = 102;
    s.music_percent = 10;
    s.music_volume = 12;
    s.fullscreen = true;
    s.apply_hover = true;
    // A drag under way survives the restart, with its start point and start value.
    s.dragging_slider = MUSIC_SLIDER;
    s.drag_start_x = 300;
    s.drag_start_value = 40;
    s.selected_option = FOCUS_FULLSCREEN;
    s.game_over_selection = GAME_OVER_SETTINGS;

    CapturedOutput out(1);
    g.restart();
    EXPECT_EQ(out.text(), "") << "a restart announces no successful load";

    expect_new_game(g);

    EXPECT_EQ(g.kill_count, 17);
    // Kept although shoot_cooldown goes back to 0: a fire key held through the restart goes on
    // firing.
    EXPECT_TRUE(g.shooting);
    EXPECT_EQ(s.sfx_percent, 80);
    EXPECT_EQ(s.sfx_volume, 102);
    EXPECT_EQ(s.music_percent, 10);
    EXPECT_EQ(s.music_volume, 12);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.apply_hover);
    EXPECT_EQ(s.dragging_slider, MUSIC_SLIDER);
    EXPECT_EQ(s.drag_start_x, 300);
    EXPECT_EQ(s.drag_start_value, 40);
    EXPECT_EQ(s.selected_option, FOCUS_FULLSCREEN);
    EXPECT_EQ(s.game_over_selection, GAME_OVER_SETTINGS);

    // The settings were pushed again: the new sounds have the effect volume
    // and the window follows the fullscreen choice.
    EXPECT_EQ(Mix_VolumeChunk(g.shoot_sound, -1), 102);
    EXPECT_EQ(Mix_VolumeMusic(-1), 12);
    EXPECT_NE(SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(RestartTest, ReloadsTheAssetsFromDisk) {
    Game& g = *game;
    // Remembered to show later that the restart neither replaces nor clears this font, even with
    // its file gone.
    TTF_Font* small_before = g.small_font;
    const SDL_Color marker = {200, 30, 90, 255};
    write_solid_png(BACKGROUND_PNG, marker);
    directory->remove(SHOOT_WAV);
    directory->remove(FONT_TTF);

    CapturedOutput out(1);
    g.restart();
    // The warnings come in loading order. The replaced background and the remaining sounds load
    // without a word.
    expect_message_lines(out.text(), {
                                         "Warning: Could not load bullet sound: ",
                                         "Warning: Could not load assets/fonts/arial.ttf: ",
                                         "Warning: Could not load default font: ",
                                     });
    EXPECT_EQ(g.shoot_sound, nullptr);
    EXPECT_NE(g.enemy_explosion_sound, nullptr);
    // The old font is not kept when its reload fails, unlike the small one.
    EXPECT_EQ(g.font, nullptr);
    EXPECT_EQ(g.small_font, small_before) << "the small font is left alone";

    g.draw();
    // Near the lower left corner, well away from the player, who starts at x 375, so the pixel
    // shows the background.
    EXPECT_EQ(read_pixel(g.renderer, 10, 590), marker) << "the new background image is drawn";

    // Put things back: the next restart finds them again.
    directory->copy_from_assets(FONT_TTF, FONT_TTF);
    directory->copy_from_assets(SHOOT_WAV, SHOOT_WAV);
    directory->remove(BACKGROUND_PNG);
    CapturedOutput again(1);
    g.restart();
    // The font is back, but a restart does not announce it, so the missing background gives the
    // only line.
    expect_message_lines(again.text(), {"Warning: Could not load background image: "});
    EXPECT_NE(g.shoot_sound, nullptr);
    EXPECT_NE(g.font, nullptr);
    EXPECT_EQ(g.background_texture, nullptr);
    g.draw();
    // Without a texture the frame shows the black it was cleared to.
    EXPECT_EQ(read_pixel(g.renderer, 10, 590), BLACK);
}

// run returns only once running is false, so each test arranges the end of the loop before calling
// it; otherwise it would hang.
class MainLoopTest : public GameTest {};

TEST_F(MainLoopTest, QHeldEndsTheLoopAfterTheCurrentIteration) {
    hold_key(SDL_SCANCODE_Q);
    game->run();
    EXPECT_FALSE(game->running);
    // Q does not cut the iteration short: the update still runs and moves the intro timer from 0
    // to 1.
    EXPECT_EQ(game->intro_timer, 1) << "exactly one iteration, its update included";
}

TEST_F(MainLoopTest, WindowCloseEndsTheLoopAfterTheCurrentIteration) {
    push_quit();
    // Queued behind the quit event, to go through the same round of event handling.
    push_key(SDLK_SPACE);  // the rest of the queue is still handled
    game->lives = 1;
    game->run();
    EXPECT_EQ(game->intro_timer, 1);
    EXPECT_FALSE(game->running);
}

TEST_F(MainLoopTest, ThePanelPausesTheGameAndTheHeldKeys) {
    game->settings.show_settings = true;
    game->lives = 0;
    hold_key(SDL_SCANCODE_Q);
    hold_key(SDL_SCANCODE_R);
    // Held keys are paused with the game, so it takes the quit event to end the loop here.
    push_quit();
    game->run();
    EXPECT_EQ(game->intro_timer, 0) << "no update while the panel is open";
    EXPECT_EQ(game->lives, 0) << "R does nothing while the panel is open";
}

TEST_F(MainLoopTest, RHeldRestartsOnlyALostGame) {
    struct Case {
        int lives;
        int expected_lives;
        int expected_score;
    };
    // Lost means zero lives or fewer, so -1 restarts as 0 does. With lives left, both the lives
    // and the score of 50 must come through untouched.
    const Case cases[] = {{0, 3, 0}, {-1, 3, 0}, {1, 1, 50}, {3, 3, 50}};
    for (const Case& c : cases) {
        game->lives = c.lives;
        game->score = 50;
        // One game serves all the cases, so the intro timer and running are set again each time.
        // At the start of its intro the single update has no play that could change lives or
        // score.
        game->intro_timer = 0;
        game->running = true;
        hold_key(SDL_SCANCODE_R);
        hold_key(SDL_SCANCODE_Q);  // ends the loop after one iteration
        game->run();
        EXPECT_EQ(game->lives, c.expected_lives) << "from " << c.lives << " lives";
        EXPECT_EQ(game->score, c.expected_score) << "from " << c.lives << " lives";
        // A restart sets running back to true, yet the held Q must still end the loop.
        EXPECT_FALSE(game->running);
    }
}

}  // namespace
