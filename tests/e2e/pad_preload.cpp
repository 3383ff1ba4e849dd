// A gamepad for the end-to-end tests, plugged in from inside the real game.
//
// The machines that run the tests have no game controller and no way to make
// a kernel input device, so the test preloads this library into the built,
// unchanged `zarkovane`. When the game starts SDL's controller support, the
// library attaches SDL's virtual joystick as a game controller; the game then
// meets it as it meets any controller plugged in: an "added" event, button
// and axis events, a removal. The test works the pad by writing lines to the
// FIFO named in ZARKOVANE_TEST_PAD_FIFO:
//
//     button <SDL_GameControllerButton number> <0 or 1>
//     axis <SDL_GameControllerAxis number> <value>
//
// The pad is described to SDL as the unit tests' VirtualPad is, so its
// button i is controller button i and its axis i controller axis i.
// One line is applied per pass of the game's event loop, on the game's
// thread, just before SDL reads its devices: SDL does that at the first
// SDL_PollEvent after its queue has run empty. So a press and a release
// written together still reach the game as two states, in two passes. The
// pad is pulled out before SDL stops its joystick support.
//
// Without ZARKOVANE_TEST_PAD_FIFO every call passes straight through.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "virtual_pad.h"

namespace {

// The same function further down the library list: SDL's own.
template <typename Function>
Function next(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "pad preload: no %s after this library\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

SDL_Joystick* pad = nullptr;
int fifo = -1;
char pending[256];
size_t pending_length = 0;

void plug_in() {
    const char* path = std::getenv("ZARKOVANE_TEST_PAD_FIFO");
    if (path == nullptr || *path == '\0' || pad != nullptr) {
        return;
    }
    fifo = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) {
        std::fprintf(stderr, "pad preload: cannot open %s: %s\n", path, std::strerror(errno));
        return;
    }
    const SDL_VirtualJoystickDesc description = test_support::virtual_pad_description();
    const int index = SDL_JoystickAttachVirtualEx(&description);
    if (index < 0) {
        std::fprintf(stderr, "pad preload: cannot attach the pad: %s\n", SDL_GetError());
        return;
    }
    pad = SDL_JoystickOpen(index);
    if (pad == nullptr) {
        std::fprintf(stderr, "pad preload: cannot open the pad: %s\n", SDL_GetError());
        SDL_JoystickDetachVirtual(index);
    }
}

void pull_out() {
    if (pad != nullptr) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickClose(pad);
        pad = nullptr;
    }
    if (fifo >= 0) {
        close(fifo);
        fifo = -1;
    }
}

void apply(const char* line) {
    char kind[16] = {};
    int which = 0;
    int value = 0;
    if (std::sscanf(line, "%15s %d %d", kind, &which, &value) != 3) {
        std::fprintf(stderr, "pad preload: cannot read \"%s\"\n", line);
    } else if (std::strcmp(kind, "button") == 0) {
        SDL_JoystickSetVirtualButton(pad, which, static_cast<Uint8>(value));
    } else if (std::strcmp(kind, "axis") == 0) {
        SDL_JoystickSetVirtualAxis(pad, which, static_cast<Sint16>(value));
    } else {
        std::fprintf(stderr, "pad preload: no command \"%s\"\n", kind);
    }
}

// Applies the next whole line waiting in the FIFO, if there is one.
void apply_next_line() {
    if (pad == nullptr) {
        return;
    }
    auto line_end = [] { return static_cast<char*>(std::memchr(pending, '\n', pending_length)); };
    char* end = line_end();
    if (end == nullptr) {
        const ssize_t got = read(fifo, pending + pending_length, sizeof pending - pending_length);
        if (got > 0) {
            pending_length += static_cast<size_t>(got);
        }
        end = line_end();
    }
    if (end == nullptr) {
        if (pending_length == sizeof pending) {
            std::fprintf(stderr, "pad preload: a line longer than %zu bytes\n", sizeof pending);
            pending_length = 0;
        }
        return;
    }
    *end = '\0';
    apply(pending);
    const size_t used = static_cast<size_t>(end + 1 - pending);
    std::memmove(pending, end + 1, pending_length - used);
    pending_length -= used;
}

}  // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    static const auto sdl_init_subsystem = next<int (*)(Uint32)>("SDL_InitSubSystem");
    const int result = sdl_init_subsystem(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0) {
        plug_in();
    }
    return result;
}

void SDL_QuitSubSystem(Uint32 flags) {
    static const auto sdl_quit_subsystem = next<void (*)(Uint32)>("SDL_QuitSubSystem");
    if ((flags & (SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK)) != 0) {
        pull_out();
    }
    sdl_quit_subsystem(flags);
}

void SDL_Quit(void) {
    static const auto sdl_quit = next<void (*)(void)>("SDL_Quit");
    pull_out();
    sdl_quit();
}

int SDL_PollEvent(SDL_Event* event) {
    static const auto sdl_poll_event = next<int (*)(SDL_Event*)>("SDL_PollEvent");
    static bool queue_ran_empty = true;
    if (queue_ran_empty) {
        apply_next_line();
    }
    const int result = sdl_poll_event(event);
    queue_ran_empty = result == 0;
    return result;
}

}  // extern "C"
