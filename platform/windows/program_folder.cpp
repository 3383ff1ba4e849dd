#include "program_folder.h"

#include <windows.h>

#include <string>

bool enter_program_folder() {
    // Wide paths all the way: a folder name with spaces or letters outside
    // the code page (a player's "Spiele für später") must survive. The path
    // may be longer than MAX_PATH, so the buffer grows until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return false;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return false;
    }
    // A program in a drive's root keeps the root's own backslash: "C:\".
    path.resize(separator == 2 && path[1] == L':' ? separator + 1 : separator);
    return SetCurrentDirectoryW(path.c_str()) != 0;
}
