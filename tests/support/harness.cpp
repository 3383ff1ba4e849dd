/*
 * Gives tests a throwaway working directory, a capture of one file descriptor, synthetic SDL input
 * and fixtures that run a Game among them. Input travels by two separate routes: hold_key changes
 * the polled keyboard state, while the push functions queue events, and neither touches the other.
 * The working directory, the globals, the keyboard state and the event queue belong to the whole
 * process, so the fixtures reset them around each game. A fixture's directory must exist before
 * its game is built and outlive it.
 */
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "random.h"

namespace fs = std::filesystem;

namespace test_support {

void reset_globals() {
    SCREEN_WIDTH = 800;
    SCREEN_HEIGHT = 600;
    FULLSCREEN_MODE = false;
}

WorkingDirectory::WorkingDirectory(Assets assets) : previous_(fs::current_path()) {
    std::random_device entropy;
    // create_directory returns false for a name already taken, which leads to another try. path_
    // is set only for a directory made here, so the destructor can't delete one that existed
    // before.
    for (int attempt = 0; path_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("zarkovane-test-" + std::to_string(entropy()) + std::to_string(attempt));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
        }
    }
    if (assets == Assets::all) {
        fs::copy(fs::path(ZARKOVANE_ASSETS_DIR), path_ / "assets", fs::copy_options::recursive);
    }
    fs::current_path(path_);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    // Leave the directory before deleting it. The error_code overloads keep a failed cleanup from
    // throwing out of the destructor.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void WorkingDirectory::remove(const std::string& relative) const { fs::remove(path_ / relative); }

void WorkingDirectory::write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Replaces the whole file, or creates it, with the same 4096 bytes on every run: 11, 48, 85 and so
// on, wrapping at 251.
void WorkingDirectory::corrupt(const std::string& relative) const {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage.push_back(static_cast<char>((i * 37 + 11) % 251));
    }
    write(relative, garbage);
}

// source_relative starts at the parent of the assets directory, so it has to include that
// directory's own name.
void WorkingDirectory::copy_from_assets(const std::string& relative, const std::string& source_relative) const {
    fs::create_directories((path_ / relative).parent_path());
    fs::copy_file(fs::path(ZARKOVANE_ASSETS_DIR).parent_path() / source_relative, path_ / relative,
                  fs::copy_options::overwrite_existing);
}

CapturedOutput::CapturedOutput(int fd) : fd_(fd) {
    // Text still buffered belongs to the old destination, so it goes out before the descriptor is
    // redirected.
    std::fflush(nullptr);
    file_ = std::tmpfile();
    saved_fd_ = dup(fd_);
    dup2(fileno(file_), fd_);
}

CapturedOutput::~CapturedOutput() {
    stop();
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Runs once; saved_fd_ of -1 turns later calls into no-ops. Flushing must come before the
// descriptor is restored, or buffered text would miss the file.
void CapturedOutput::stop() {
    if (saved_fd_ < 0) {
        return;
    }
    std::fflush(nullptr);
    dup2(saved_fd_, fd_);
    close(saved_fd_);
    saved_fd_ = -1;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text_.append(buffer, n);
    }
}

// Ends the capture: anything written afterwards goes to the original destination.
std::string CapturedOutput::text() {
    stop();
    return text_;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void expect_message_lines(const std::string& output, const std::vector<std::string>& prefixes) {
    const std::vector<std::string> lines = lines_of(output);
    ASSERT_EQ(lines.size(), prefixes.size()) << output;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(starts_with(lines[i], prefixes[i])) << "line " << i << ": " << lines[i];
    }
    // lines_of gives the same result with or without a final newline, so that is checked here.
    EXPECT_TRUE(output.empty() || output.back() == '\n');
}

// Writes into SDL's own key array, so code that polls the keyboard sees the key held until it is
// released here or by release_all_keys.
void hold_key(SDL_Scancode key, bool down) {
    int count = 0;
    Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    ASSERT_LT(static_cast<int>(key), count);
    state[key] = down ? 1 : 0;
}

void release_all_keys() {
    int count = 0;
    Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    std::memset(state, 0, static_cast<size_t>(count));
}

void push_key(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_key_press(SDL_Keycode key) {
    push_key(key, true);
    push_key(key, false);
}

void push_mouse_button(int x, int y, bool down, Uint8 button) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_click(int x, int y, Uint8 button) {
    push_mouse_button(x, y, true, button);
    push_mouse_button(x, y, false, button);
}

void push_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

SDL_Color read_pixel(SDL_Renderer* renderer, int x, int y) {
    Uint32 pixel = 0;
    const SDL_Rect rect = {x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) {
        ADD_FAILURE() << "SDL_RenderReadPixels: " << SDL_GetError();
    }
    // The pixel is packed as ARGB: 0x80FF4020 gives red 0xFF, green 0x40, blue 0x20 and alpha
    // 0x80. A failed read records a test failure and returns all zeros.
    return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8), static_cast<Uint8>(pixel),
            static_cast<Uint8>(pixel >> 24)};
}

// Ignores alpha, unlike operator== below.
bool same_color(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string describe(SDL_Color color) {
    std::ostringstream out;
    out << "{" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a) << "}";
    return out.str();
}

void GameTest::SetUp() {
    reset_globals();
    directory = std::make_unique<WorkingDirectory>();
    seed_random(1);
    make_game();
}

void GameTest::TearDown() {
    game.reset();
    release_all_keys();
    directory.reset();
    reset_globals();
}

void GameTest::make_game() {
    // Destroy the old game first; assignment alone would build the new one while the old still
    // lived.
    game.reset();
    release_all_keys();
    CapturedOutput quiet(1);  // the start-up lines are the start-up tests' business
    game = std::make_unique<Game>();
    ASSERT_TRUE(game->running) << quiet.text();
    release_all_keys();
    // Drops events queued during start-up, so a test sees only its own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void DispatchTest::SetUp() {
    GameTest::SetUp();
    // A fatal assertion in the base SetUp returns only from the function it is in, so stop here
    // before using a game that failed to start.
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(game->shoot_sound, nullptr) << "the effects' volume is read back from the shot sound";
    ASSERT_NE(game->window, nullptr);
    game->apply_settings();
}

void DispatchTest::fresh_settings() {
    FULLSCREEN_MODE = false;
    game->settings = Settings();
    game->apply_settings();
}

void DispatchTest::open_panel(int focus) {
    game->settings.show_settings = true;
    game->settings.selected_option = focus;
}

void DispatchTest::lose() {
    game->lives = 0;
    game->score = 120;
    game->intro_timer = 120;
}

}  // namespace test_support

// Stays in the global namespace with SDL_Color, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const SDL_Color& color, std::ostream* os) { *os << test_support::describe(color); }

bool operator==(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
