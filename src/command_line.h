// The command line: window size and mode, or the usage text.
#pragma once

#include <iosfwd>

// Reads the options into SCREEN_WIDTH, SCREEN_HEIGHT and FULLSCREEN_MODE.
// Returns false when "--help" or "-h" was met: the usage text has then been
// written to `out` and the program should end at once.
bool parse_command_line(int argc, char** argv, std::ostream& out);

// The integer parse of an option value: leading white space, an optional
// sign, then decimal digits up to the first other character; no digits give 0.
// Values beyond +-1,000,000 are held there, far outside any window size the
// video driver accepts, so that no layout arithmetic on them can overflow.
int parse_option_int(const char* text);
