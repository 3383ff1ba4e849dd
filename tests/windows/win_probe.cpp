// A small Windows program that the Windows tests run under wine, to see
// what only another Windows program can see:
//
//   win_probe window <title>
//       the controls of the shown top-level windows titled <title> (some
//       add spaces at the end, which do not count)
//       (an installer page, a message box), as lines of
//       "<class>\t<shown or hidden>\t<enabled or disabled>\t<check state>\t<text>"
//       with the text's
//       backslashes, line feeds and carriage returns written \\, \n and \r;
//       exit status 1 when no such window is shown
//   win_probe wait <program> [arguments...]
//       runs the program and waits until it and every program it started
//       have ended (an uninstaller hands its work to a copy of itself), but
//       Windows' own; the exit status is that of the last to end, also
//       written as the last line, "win_probe: exit status <n>" (wine may
//       kill a process that has ended but is slow to finish, and its exit
//       status is then lost)
//   win_probe line <command line>
//       the same for a command line given whole, as a player types it after
//       the program's name in a console (quotes and all: an argument of
//       wine's own would be quoted anew)
//
// Built with mingw-w64 by tests/windows/CMakeLists.txt; its output is UTF-8.
#include <windows.h>

#include <string>
#include <vector>

namespace {

void write(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring text_of(HWND window) {
    // WM_GETTEXT reaches into the other program; a rich edit control holds
    // a whole licence.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    std::wstring escaped;
    for (const wchar_t c : text) {
        escaped += c == L'\\' ? L"\\\\" : c == L'\n' ? L"\\n" : c == L'\r' ? L"\\r" : std::wstring(1, c);
    }
    return escaped;
}

BOOL CALLBACK write_control(HWND control, LPARAM) {
    wchar_t name[256] = {};
    GetClassNameW(control, name, 256);
    // BM_GETCHECK: 1 for a ticked box; other controls answer 0.
    const LRESULT check = SendMessageW(control, BM_GETCHECK, 0, 0);
    write(std::wstring(name) + L"\t" + (IsWindowVisible(control) ? L"shown" : L"hidden") + L"\t" +
          (IsWindowEnabled(control) ? L"enabled" : L"disabled") + L"\t" + std::to_wstring(check) + L"\t" +
          text_of(control) + L"\n");
    return TRUE;
}

struct Search {
    std::wstring title;
    int found = 0;
};

BOOL CALLBACK write_window(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    std::wstring title = text_of(window);
    title.erase(title.find_last_not_of(L' ') + 1);
    if (IsWindowVisible(window) && title == search.title) {
        ++search.found;
        EnumChildWindows(window, write_control, 0);
    }
    return TRUE;
}

int show_window(const std::wstring& title) {
    Search search{title};
    EnumWindows(write_window, reinterpret_cast<LPARAM>(&search));
    return search.found > 0 ? 0 : 1;
}

// An argument as the program's command line must carry it.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    for (const wchar_t c : argument) {
        out += c == L'"' ? L"\\\"" : std::wstring(1, c);
    }
    return out + L"\"";
}

// Whether a process runs a program of Windows' own: wine starts its desktop
// and services on demand, from whichever program first needs them, and
// they stay.
bool windows_own(HANDLE process) {
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    wchar_t image[4096] = {};
    DWORD size = 4096;
    return length > 0 && QueryFullProcessImageNameW(process, 0, image, &size) &&
           CompareStringOrdinal(image, static_cast<int>(length), system, static_cast<int>(length), TRUE) ==
               CSTR_EQUAL &&
           image[length] == L'\\';
}

int wait_for_all(std::wstring command) {
    // The program and all it starts run in a job, which tells of each one
    // that starts and ends.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job, port};
    if (job == nullptr || port == nullptr ||
        !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                 sizeof association)) {
        write(L"win_probe: no job object\n");
        return 126;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process) ||
        !AssignProcessToJobObject(job, process.hProcess)) {
        write(L"win_probe: cannot start " + command + L"\n");
        return 127;
    }
    // Each program is opened as it starts, to see it end and read its exit
    // status; those of Windows' own are left out once they show their image
    // (not yet when they start).
    std::vector<HANDLE> watched = {process.hProcess};
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    DWORD last_status = 0;
    bool running = true;
    while (running) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED data = nullptr;
        if (!GetQueuedCompletionStatus(port, &message, &key, &data, INFINITE)) {
            write(L"win_probe: the job's messages stopped\n");
            return 125;
        }
        const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
        if (message == JOB_OBJECT_MSG_NEW_PROCESS && id != process.dwProcessId) {
            if (const HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id)) {
                watched.push_back(opened);
            }
        } else if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
            running = false;
            for (const HANDLE handle : watched) {
                if (GetProcessId(handle) == id) {
                    WaitForSingleObject(handle, INFINITE);
                    GetExitCodeProcess(handle, &last_status);
                }
                running = running || (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0 && !windows_own(handle));
            }
        }
    }
    for (const HANDLE handle : watched) {
        CloseHandle(handle);
    }
    CloseHandle(port);
    CloseHandle(job);
    write(L"win_probe: exit status " + std::to_wstring(last_status) + L"\n");
    return static_cast<int>(last_status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"window" && argc == 3) {
        return show_window(argv[2]);
    }
    if (mode == L"wait" && argc > 2) {
        std::wstring command;
        for (int i = 2; i < argc; ++i) {
            command += (i > 2 ? L" " : L"") + quoted(argv[i]);
        }
        return wait_for_all(command);
    }
    if (mode == L"line" && argc == 3) {
        return wait_for_all(argv[2]);
    }
    write(L"usage: win_probe window <title> | wait <program> [arguments...] | line <command line>\n");
    return 2;
}
