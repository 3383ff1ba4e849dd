/*
 * Converts in two passes, the first measuring the UTF-16 length and the second filling it; empty
 * text gives an empty string.
 */
#include "utf16.h"

#include <windows.h>

std::wstring utf16(const std::string& utf8) {
    const int bytes = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(), length);
    return wide;
}
