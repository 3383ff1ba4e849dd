#include "running_mutex.h"

#include "running_mutex_name.h"

// Only its existence counts, so the mutex is never taken: each running game
// holds a handle, and the name lives until the last one is closed (a second
// game opens the same mutex).
RunningMutex::RunningMutex() : mutex_(CreateMutexW(nullptr, FALSE, ZARKOVANE_RUNNING_MUTEX)) {}

RunningMutex::~RunningMutex() {
    if (mutex_ != nullptr) {
        CloseHandle(mutex_);
    }
}
