// A mark that the game is running, for its installer and uninstaller.
//
// The game holds a named mutex for as long as it runs; the installer and the
// uninstaller look for it before they replace or remove the game's files,
// and ask the player to close the game first. Its name is kept in one place,
// platform/windows/CMakeLists.txt, for the game and the installer script.
#pragma once

#include <windows.h>

class RunningMutex {
public:
    // Without the mark (a mutex that cannot be made) the game still plays.
    RunningMutex();
    ~RunningMutex();
    RunningMutex(const RunningMutex&) = delete;
    RunningMutex& operator=(const RunningMutex&) = delete;

private:
    HANDLE mutex_ = nullptr;
};
