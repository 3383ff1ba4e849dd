// Streams of real SDL events fed to a headless Game, one main-loop pass at a
// time, with the game's rules checked after every frame.
//
// Input: a four-byte header, then commands read front to back.
//   header   seed (2 bytes, little-endian) for the game's generator;
//            start: lives = 1 + start % 3, kill_count = start / 3 % 50, a
//            state any game can be in; flags: bit 0 skips the intro, and
//            bits 1 to 4 set out a scene any game can come to (see
//            `Scene`): an enemy of the formation above the ship, the ship's
//            shot on its way to it, an enemy's shot about to hit the ship,
//            the last enemy of a wave flying in
//   commands one opcode byte (taken modulo the number of commands), then its
//            operands; see `Command` below. Events queue up until a `frames`
//            command runs passes of the main loop, which take them.
// A game ends its input when it stops running (Q held, window closed, Quit),
// or after MAX_FRAMES passes: an input is a few moments of play, so that the
// target makes thousands of runs a second. Long play is the soak run's.
//
// The game is drawn into a small window: the frame is scaled down to it, as
// to any window of another size, so every drawing call is made while few
// pixels are filled. It is run from build-fuzz/fuzz/play/, whose assets have
// a small star field and no font (see fuzz/CMakeLists.txt), though any
// folder with the game's assets will do. A gamepad (SDL's virtual joystick)
// stays plugged in for the whole run; each input starts with it at rest and
// freshly opened by the game.
//
// With ZARKOVANE_FUZZ_STATES set, each input ends with a line on standard
// error naming the states it reached (the settings panel, the game-over
// screen, a lost game won back by a last shot, a new game), which the fuzz
// tier checks the committed corpus against.
#include <SDL.h>

#include <sys/time.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "game.h"
#include "input/controls.h"
#include "invariants.h"
#include "random.h"
#include "virtual_pad.h"

namespace {

// Enough for the panel to be opened, used and closed, or for a game to be
// lost and started again.
constexpr int MAX_FRAMES = 8;
// The window the frame is drawn into, a tenth of the game's size each way.
constexpr int WINDOW_WIDTH = 80;
constexpr int WINDOW_HEIGHT = 60;
// An input that takes this much processor time is stuck: it plays at most
// MAX_FRAMES passes, a few milliseconds.
constexpr int STUCK_CPU_SECONDS = 10;

// The scene an input may start from (header flags, bits 1 to 4).
enum Scene : uint8_t {
    target_above = 1 << 1,     // an enemy of the formation straight above the ship
    shot_on_its_way = 1 << 2,  // the ship's shot a few frames below it
    shot_at_ship = 1 << 3,     // an enemy's shot about to hit the ship
    arriving = 1 << 4,         // the last enemy of a wave on its way to its slot
};

enum Command : uint8_t {
    key,            // key index, flags (bit 0 down, bit 1 repeat); index 255: a 4-byte key code follows
    hold,           // scan code index, down: the keyboard state the game reads
    motion,         // x, y as 2-byte window coordinates
    motion_far,     // x, y as any 4-byte ints
    button,         // button, down, x, y as 2-byte coordinates
    button_far,     // button, down, x, y as any 4-byte ints
    drop,           // kind (file or text), length, that many bytes of name
    quit,           // the window's close button
    other,          // kind: a wheel, text input, window or user event
    frames,         // count: 1 + count % MAX_FRAMES passes of the main loop
    pad,            // button (0..20, or 21.. for an axis), value (2 bytes): the
                    // plugged-in pad's state, which SDL turns into events
    pad_event,      // kind, target (bit 0: the plugged-in pad, else a 4-byte
                    // id or device index follows), button or axis, value (2
                    // bytes): a controller event as SDL might queue it
    command_count,
};

// Every key the game answers to, and some it does not.
const SDL_Keycode known_keys[] = {
    SDLK_SPACE, SDLK_RETURN, SDLK_LCTRL, SDLK_RCTRL, SDLK_ESCAPE, SDLK_TAB,      SDLK_UP,
    SDLK_DOWN,  SDLK_LEFT,   SDLK_RIGHT, SDLK_r,     SDLK_q,      SDLK_KP_ENTER, SDLK_a,
};
const SDL_Scancode held_keys[] = {
    SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_R, SDL_SCANCODE_Q, SDL_SCANCODE_SPACE,
};

// Reads the input front to back; past its end every read gives zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return position_ >= size_; }
    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    int32_t i32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<uint32_t>(byte()) << shift;
        }
        int32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

void push(SDL_Event& event) {
    if (SDL_PushEvent(&event) != 1) {
        // The queue is full: what was allocated for the event is ours again.
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
            SDL_free(event.drop.file);
        }
    }
}

void push_key(Reader& in) {
    const uint8_t index = in.byte();
    const uint8_t flags = in.byte();
    const SDL_Keycode code = index == 255 ? in.i32() : known_keys[index % SDL_arraysize(known_keys)];
    SDL_Event event{};
    event.type = flags & 1 ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = flags & 1 ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = flags & 2 ? 1 : 0;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    push(event);
}

void hold_key(Reader& in) {
    const uint8_t index = in.byte();
    const bool down = in.byte() & 1;
    int count = 0;
    Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    const int code = index < SDL_arraysize(held_keys) ? held_keys[index] : index % count;
    state[code] = down ? 1 : 0;
}

void push_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

void push_button(Reader& in, bool far) {
    const uint8_t which = in.byte();
    const bool down = in.byte() & 1;
    const int x = far ? in.i32() : in.u16();
    const int y = far ? in.i32() : in.u16();
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = which;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

// A dropped name is handed over in memory the receiver frees, as SDL does.
void push_drop(Reader& in) {
    const bool text = in.byte() & 1;
    const uint8_t length = in.byte();
    std::string name;
    for (int i = 0; i < length; ++i) {
        name.push_back(static_cast<char>(in.byte() | 1));  // no zero bytes inside a C string
    }
    SDL_Event event{};
    event.type = text ? SDL_DROPTEXT : SDL_DROPFILE;
    event.drop.file = SDL_strdup(name.c_str());
    push(event);
}

void push_other(Reader& in) {
    SDL_Event event{};
    switch (in.byte() % 4) {
        case 0:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.x = in.i32();
            event.wheel.y = in.i32();
            break;
        case 1:
            event.type = SDL_TEXTINPUT;
            event.text.text[0] = static_cast<char>(in.byte());
            break;
        case 2:
            event.type = SDL_WINDOWEVENT;
            event.window.event = in.byte();
            event.window.data1 = in.i32();
            event.window.data2 = in.i32();
            break;
        default:
            event.type = SDL_USEREVENT;
            event.user.code = in.i32();
            break;
    }
    push(event);
}

// The gamepad plugged in for the whole run: SDL's virtual joystick, described
// as the tests' pad is, so SDL gives it a controller mapping of its own. The
// fuzzer holds a controller handle of its own on it, so the game's closing
// and opening it again for each input costs no new look-up of its mapping.
class PluggedPad {
public:
    PluggedPad() {
        SDL_VirtualJoystickDesc description = test_support::virtual_pad_description();
        const int index = SDL_JoystickAttachVirtualEx(&description);
        joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
        controller_ = index < 0 ? nullptr : SDL_GameControllerOpen(index);
        if (joystick_ == nullptr || controller_ == nullptr) {
            std::fprintf(stderr, "the virtual gamepad could not be plugged in: %s\n", SDL_GetError());
            std::abort();
        }
    }
    ~PluggedPad() {
        SDL_GameControllerClose(controller_);
        SDL_JoystickClose(joystick_);
    }
    PluggedPad(const PluggedPad&) = delete;
    PluggedPad& operator=(const PluggedPad&) = delete;

    SDL_JoystickID id() const { return SDL_JoystickInstanceID(joystick_); }

    // Every button up and the axes centred, as SDL sees them, with the
    // events of that change dropped; then the game's handle on the pad
    // opened afresh, with nothing of an earlier input's stick.
    void rest(Game& game) {
        for (int button = 0; button < SDL_JoystickNumButtons(joystick_); ++button) {
            SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
        }
        for (int axis = 0; axis < SDL_JoystickNumAxes(joystick_); ++axis) {
            SDL_JoystickSetVirtualAxis(joystick_, axis, 0);
        }
        SDL_JoystickUpdate();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        game.gamepads.close(id());
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id()) {
                game.gamepads.open(index);
            }
        }
    }

    void set(Reader& in) {
        const uint8_t control = in.byte() % (SDL_CONTROLLER_BUTTON_MAX + SDL_CONTROLLER_AXIS_MAX);
        const int16_t value = static_cast<int16_t>(in.u16());
        if (control < SDL_CONTROLLER_BUTTON_MAX) {
            SDL_JoystickSetVirtualButton(joystick_, control, value & 1 ? SDL_PRESSED : SDL_RELEASED);
        } else {
            SDL_JoystickSetVirtualAxis(joystick_, control - SDL_CONTROLLER_BUTTON_MAX, value);
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;
};

void push_pad_event(Reader& in, SDL_JoystickID pad_id) {
    const uint8_t kind = in.byte() % 5;
    const SDL_JoystickID which = in.byte() & 1 ? pad_id : in.i32();
    const uint8_t control = in.byte();
    const int16_t value = static_cast<int16_t>(in.u16());
    SDL_Event event{};
    switch (kind) {
        case 0:
            event.type = SDL_CONTROLLERDEVICEADDED;
            event.cdevice.which = which;
            break;
        case 1:
            event.type = SDL_CONTROLLERDEVICEREMOVED;
            event.cdevice.which = which;
            break;
        case 2:
        case 3:
            event.type = kind == 2 ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            event.cbutton.which = which;
            event.cbutton.button = control;
            event.cbutton.state = kind == 2 ? SDL_PRESSED : SDL_RELEASED;
            break;
        default:
            event.type = SDL_CONTROLLERAXISMOTION;
            event.caxis.which = which;
            event.caxis.axis = control;
            event.caxis.value = value;
            break;
    }
    push(event);
}

[[noreturn]] void fail(int frame, const std::string& what) {
    std::fprintf(stderr, "after frame %d: %s\n", frame, what.c_str());
    std::abort();
}

// One game for the whole run, brought back to a new game's state for every
// input: a fresh start of SDL per input would leave no time for play. Its
// window is made small once the game has made it.
struct Session {
    std::unique_ptr<Game> game;
    std::unique_ptr<PluggedPad> pad;
};

Session& session() {
    static Session made = [] {
        SCREEN_WIDTH = 800;
        SCREEN_HEIGHT = 600;
        FULLSCREEN_MODE = false;
        Session fresh;
        fresh.game = std::make_unique<Game>();
        if (!fresh.game->running) {
            std::fprintf(stderr, "the game did not start; run from the directory that holds assets/\n");
            std::abort();
        }
        SDL_SetWindowSize(fresh.game->window, WINDOW_WIDTH, WINDOW_HEIGHT);
        fresh.pad = std::make_unique<PluggedPad>();
        return fresh;
    }();
    return made;
}

void set_scene(Game& game, uint8_t flags) {
    const Player& ship = game.player;
    const float ship_middle = ship.x + static_cast<float>(ship.width / 2);
    if (flags & target_above) {
        Enemy target(ship_middle - 20.0f, ship.y - 80.0f);
        target.target_y = target.y;
        game.enemies.push_back(target);
    }
    if (flags & shot_on_its_way) {
        game.player_bullets.emplace_back(ship_middle - 2.0f, ship.y - 15.0f, false);
    }
    if (flags & shot_at_ship) {
        game.enemy_bullets.emplace_back(ship_middle - 2.0f, ship.y - 20.0f, true);
    }
    if (flags & arriving) {
        Enemy last(ship_middle - 20.0f, -50.0f);
        last.entry_speed = 2.0f;
        last.target_y = 50.0f;
        game.incoming_enemies.push_back(last);
    }
}

void begin_game(Session& session, Reader& in) {
    Game& game = *session.game;
    const uint16_t seed = in.u16();
    const uint8_t start = in.byte();
    const uint8_t flags = in.byte();

    int count = 0;
    std::memset(const_cast<Uint8*>(SDL_GetKeyboardState(&count)), 0, static_cast<size_t>(count));
    session.pad->rest(game);
    game.pad_quit = LongPress(PAD_QUIT_HOLD_PASSES);
    FULLSCREEN_MODE = false;
    game.settings = Settings();
    game.shooting = false;
    game.reset_play();
    game.apply_settings();
    game.kill_count = start / 3 % game.kills_per_life;
    game.lives = 1 + start % 3;
    if (flags & 1) {
        game.intro_timer = game.intro_duration;
    }
    seed_random(seed);
    set_scene(game, flags);
}

// The states an input reached, for ZARKOVANE_FUZZ_STATES.
struct Reached {
    bool panel = false;
    bool game_over = false;
    bool won_back = false;
    bool new_game = false;

    void after_frame(const Game& game, int lives_before, int intro_before) {
        const bool restarted = game.intro_timer < intro_before;
        panel = panel || game.settings.show_settings;
        game_over = game_over || game.lives <= 0;
        won_back = won_back || (lives_before <= 0 && game.lives > 0 && !restarted);
        new_game = new_game || (lives_before <= 0 && restarted);
    }
    void report() const {
        std::fprintf(stderr, "states reached:%s%s%s%s\n", panel ? " panel" : "", game_over ? " game-over" : "",
                     won_back ? " won-back" : "", new_game ? " new-game" : "");
    }
};

// A stuck input is ended by its processor time, which a busy machine does
// not stretch as it stretches the wall clock. The abort hands the input to
// libFuzzer's crash handling, which keeps it.
void stuck(int) {
    static const char message[] = "an input took more than its processor time: stuck\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
        // Nothing more can be said.
    }
    std::abort();
}

void set_cpu_alarm(int seconds) {
    itimerval timer{};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

}  // namespace

// AddressSanitizer keeps freed memory out of use for a while, to catch a use
// after it is freed. The game makes and frees a surface for every sprite of
// every frame; with the default quarantine (256 MB) each would land on fresh
// pages, a page fault apiece. Eight megabytes still hold many frames' worth.
// The fill of new memory (0xbe) only makes a read of uninitialised memory
// odd, which the sanitizer does not report; it is left out to save the time.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=8:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Headless: SDL's dummy video and audio and its software renderer.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The dummy driver's window never has the focus, and SDL drops controller
    // input for a window without it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    struct sigaction action {};
    action.sa_handler = stuck;
    sigaction(SIGPROF, &action, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session& current = session();
    Game& game = *current.game;
    set_cpu_alarm(STUCK_CPU_SECONDS);
    Reader in(data, size);
    begin_game(current, in);
    Reached reached;

    int frame = 0;
    auto run_frames = [&](int count) {
        for (int i = 0; i < count && game.running && frame < MAX_FRAMES; ++i) {
            const int lives_before = game.lives;
            const int intro_before = game.intro_timer;
            game.run_frame();
            ++frame;
            const std::string broken = test_support::broken_invariant(game);
            if (!broken.empty()) {
                fail(frame, broken);
            }
            reached.after_frame(game, lives_before, intro_before);
        }
    };
    while (!in.done() && game.running && frame < MAX_FRAMES) {
        switch (in.byte() % command_count) {
            case key:
                push_key(in);
                break;
            case hold:
                hold_key(in);
                break;
            case motion: {
                const int x = in.u16();
                push_motion(x, in.u16());
                break;
            }
            case motion_far: {
                const int x = in.i32();
                push_motion(x, in.i32());
                break;
            }
            case button:
                push_button(in, false);
                break;
            case button_far:
                push_button(in, true);
                break;
            case drop:
                push_drop(in);
                break;
            case quit: {
                SDL_Event event{};
                event.type = SDL_QUIT;
                push(event);
                break;
            }
            case other:
                push_other(in);
                break;
            case pad:
                current.pad->set(in);
                break;
            case pad_event:
                push_pad_event(in, current.pad->id());
                break;
            case frames:
                run_frames(1 + in.byte() % MAX_FRAMES);
                break;
            default:
                break;
        }
    }
    // The last events still reach the game, as they would in the next pass;
    // whatever is left is taken, a stopped game's too, so that dropped names
    // are freed.
    run_frames(1);
    game.handle_events();
    set_cpu_alarm(0);
    if (std::getenv("ZARKOVANE_FUZZ_STATES") != nullptr) {
        reached.report();
    }
    return 0;
}
