// The console of whoever started the game, if any.
//
// Started from a console (cmd, PowerShell), the game writes its lines there:
// the usage text, the warnings. A stream already sent elsewhere, into a file
// or a pipe, stays where it goes. Started from the desktop there is no
// console, and nothing changes.
#pragma once

#include <windows.h>

#include <memory>
#include <streambuf>

class ParentConsole {
public:
    ParentConsole();
    // Writes what is left, gives the standard streams their own buffers back
    // and lets go of the console.
    ~ParentConsole();
    ParentConsole(const ParentConsole&) = delete;
    ParentConsole& operator=(const ParentConsole&) = delete;

    // Whether standard error reaches anyone: a console, a file or a pipe.
    bool errors_shown() const { return errors_shown_; }

private:
    class Writer;

    bool attached_ = false;
    bool errors_shown_ = false;
    HANDLE console_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<Writer> output_;
    std::unique_ptr<Writer> errors_;
    std::streambuf* own_output_ = nullptr;
    std::streambuf* own_errors_ = nullptr;
};
