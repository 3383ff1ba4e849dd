// Arbitrary argument vectors through the command line, checked against an
// independent reading of the same rules: whole-word options, "--width" and
// "--height" taking the next argument whatever it is, values read like
// strtol and held within +-1,000,000, the usage text on "--help" or "-h".
//
// Input: the arguments, separated by zero bytes; the first is the program's
// name. An empty input is a process started with no arguments at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "game.h"

namespace {

constexpr long OPTION_LIMIT = 1'000'000;

// The option value as the C library reads a number, held within the limit.
int reference_value(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(value < -OPTION_LIMIT ? -OPTION_LIMIT : value > OPTION_LIMIT ? OPTION_LIMIT : value);
}

struct Outcome {
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool help = false;
};

Outcome reference_parse(const std::vector<std::string>& args) {
    Outcome outcome;
    for (size_t i = 1; i < args.size() && !outcome.help; ++i) {
        const std::string& arg = args[i];
        if ((arg == "--width" || arg == "--height") && i + 1 < args.size()) {
            (arg == "--width" ? outcome.width : outcome.height) = reference_value(args[++i]);
        } else if (arg == "--fullscreen") {
            outcome.fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            outcome.help = true;
        }
    }
    return outcome;
}

std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Options:\n"
           "  --width <pixels>    Set screen width (default: 800)\n"
           "  --height <pixels>   Set screen height (default: 600)\n"
           "  --fullscreen        Start in fullscreen mode\n"
           "  --help, -h          Show this help message\n";
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "command line: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    if (size > 0) {
        args.emplace_back();
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                args.emplace_back();
            } else {
                args.back().push_back(static_cast<char>(data[i]));
            }
        }
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    SCREEN_WIDTH = 800;
    SCREEN_HEIGHT = 600;
    FULLSCREEN_MODE = false;
    std::ostringstream out;
    const bool go_on = parse_command_line(static_cast<int>(args.size()), argv.data(), out);

    const Outcome expected = reference_parse(args);
    if (go_on == expected.help) {
        fail("the program goes on exactly when no help was asked for");
    }
    if (out.str() != (expected.help ? usage(args[0]) : "")) {
        fail("the usage text, and only on help");
    }
    // Options after the help word are never read.
    if (SCREEN_WIDTH != expected.width || SCREEN_HEIGHT != expected.height ||
        FULLSCREEN_MODE != expected.fullscreen) {
        fail("the window options");
    }
    return 0;
}
