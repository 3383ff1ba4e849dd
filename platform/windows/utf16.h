// The game's text is UTF-8 (SDL hands over the arguments and its error texts
// in UTF-8); Windows' own functions take UTF-16.
#pragma once

#include <string>

std::wstring utf16(const std::string& utf8);
