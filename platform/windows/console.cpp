#include "console.h"

#include <windows.h>

#include <cstdio>

namespace {
bool goes_somewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
}  // namespace

void attach_parent_console() {
    const bool output_sent = goes_somewhere(STD_OUTPUT_HANDLE);
    const bool errors_sent = goes_somewhere(STD_ERROR_HANDLE);
    if ((output_sent && errors_sent) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!output_sent) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!errors_sent) {
        std::freopen("CONOUT$", "w", stderr);
    }
}
