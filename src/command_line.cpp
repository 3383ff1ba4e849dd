/*
 * Walks the arguments once, left to right, and stores each window option as it is met, so the last
 * of a repeated option wins. Unknown arguments are passed over silently.
 */
#include "command_line.h"

#include <cstring>
#include <ostream>

#include "game.h"

namespace {
constexpr long long OPTION_INT_LIMIT = 1'000'000;

// The same six characters as isspace in the C locale, but defined for negative char values too.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void write_usage(const char* program, std::ostream& out) {
    out << "Usage: " << program << " [options]\n"
        << "Options:\n"
        << "  --width <pixels>    Set screen width (default: 800)\n"
        << "  --height <pixels>   Set screen height (default: 600)\n"
        << "  --fullscreen        Start in fullscreen mode\n"
        << "  --help, -h          Show this help message\n";
    out.flush();
}
}  // namespace

int parse_option_int(const char* text) {
    while (is_space(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Digits past the limit are still stepped over but no longer added, so magnitude cannot
        // exceed 9,999,999 (from 999,999 and a 9), which is then cut to 1,000,000.
        if (magnitude < OPTION_INT_LIMIT) {
            magnitude = magnitude * 10 + (*text - '0');
        }
    }
    if (magnitude > OPTION_INT_LIMIT) {
        magnitude = OPTION_INT_LIMIT;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

bool parse_command_line(int argc, char** argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--width") == 0) {
            // As the last argument the option has no value, and the width stays as it was.
            if (i + 1 < argc) {
                SCREEN_WIDTH = parse_option_int(argv[++i]);
            }
        } else if (std::strcmp(arg, "--height") == 0) {
            if (i + 1 < argc) {
                SCREEN_HEIGHT = parse_option_int(argv[++i]);
            }
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            FULLSCREEN_MODE = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Options to the left are already stored; those to the right are never read.
            write_usage(argc > 0 ? argv[0] : "", out);
            return false;
        }
    }
    return true;
}
