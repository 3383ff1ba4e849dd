// The programs the end-to-end tests start, and the temporary folders they
// work in: the X server and the window manager (see x_session.h), the real
// game on the session's display, and what reaches the game in its place.
//
// Every process started here dies with the test process, so a test killed
// from outside (a timeout) leaves nothing running; every object stops what
// it started in its destructor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Seconds = std::chrono::seconds;

class XSession;

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A whole command line, the program first (searched in PATH).
struct Program {
    std::vector<std::string> command;
};

// The real `zarkovane` executable, started as a player starts it: with its
// options, from a working directory, on the session's display. Standard output
// and standard error go to files that the test reads. A test may preload
// libraries of its own into it, add "NAME=value" settings to its environment
// and start it with one of its standard descriptors (0, 1 or 2) closed. The
// Windows game is started through wine.
class GameProcess {
public:
    GameProcess(const XSession& session, const std::vector<std::string>& arguments,
                const std::string& working_directory, const std::vector<std::string>& preload = {},
                const std::vector<std::string>& environment = {}, int closed_descriptor = -1);
    // Another program in the game's place, started the same way: the way a
    // player reaches the game (a shortcut, say), or what puts it there.
    GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                const std::vector<std::string>& environment = {});
    // Kills the game if it still runs and reaps it.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }
    bool running();
    // The exit status once the process has ended by itself within `bound`; a
    // process killed by a signal gives 128 + the signal number.
    std::optional<int> wait_for_exit(Seconds bound);
    // What the program wrote, each line ended by '\n' (a Windows program
    // ends them with "\r\n").
    std::string standard_output() const;
    std::string standard_error() const;
    // Both streams, for failure messages.
    std::string output_report() const;
    // For a failure message about a program that still runs: its state and
    // what its main thread waits in, as the kernel has them.
    std::string state_report() const;

private:
    GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                const std::vector<std::string>& preload, const std::vector<std::string>& environment,
                int closed_descriptor);
    void reap(int status);

    pid_t pid_ = -1;
    std::optional<int> exit_status_;
    std::string error_;
    TempDir output_dir_;
};

// The pieces the X session starts its server and window manager with.

// The current environment with `overrides` ("NAME=value") set and `removed`
// names taken out. Of two overrides of one name, the later one counts; an
// override of a name alone ("NAME") unsets it.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides,
                                          const std::vector<std::string>& removed);

// Starts `argv[0]` (searched in PATH) with standard output and standard error
// into the two files (which may be one), from `working_directory` (empty: this
// one). `keep_fd`, if not -1, stays open in the child; `closed_fd`, if not -1,
// is closed in it. -1, with the reason in `why`, when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& working_directory, const std::string& stdout_path, const std::string& stderr_path,
            int keep_fd, std::string& why, int closed_fd = -1);

// Ends `pid` politely, then by force, and reaps it.
void stop_process(pid_t pid);

std::string read_file(const std::string& path);
bool path_exists(const std::string& path);

}  // namespace e2e
