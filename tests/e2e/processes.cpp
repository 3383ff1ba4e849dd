#include "processes.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "x_session.h"

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);
constexpr Seconds PROCESS_STOP_BOUND{30};

// An argv or envp array for execve, built before fork so that the child only
// makes async-signal-safe calls.
class CStrings {
public:
    explicit CStrings(const std::vector<std::string>& strings) : strings_(strings) {
        for (std::string& s : strings_) {
            pointers_.push_back(s.data());
        }
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

// In the child after fork: die with the test process, so that a test killed
// from outside (a timeout) leaves nothing running.
void die_with_parent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
}

std::string unix_line_ends(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        text.erase(at, 1);
        ++at;
    }
    return text;
}

// The game with its arguments: the executable, behind the program that runs
// it when it is not a native one (wine, for the Windows game).
Program game_program(const std::vector<std::string>& arguments) {
    Program game;
    if (*ZARKOVANE_RUNNER != '\0') {
        game.command.push_back(ZARKOVANE_RUNNER);
    }
    game.command.push_back(ZARKOVANE_EXECUTABLE);
    game.command.insert(game.command.end(), arguments.begin(), arguments.end());
    return game;
}

// Mesa's software driver, which draws for every OpenGL program on Xvfb.
std::string software_gl_driver() {
    std::string found;
    glob_t matches{};
    for (const char* pattern : {"/usr/lib/*/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                                "/usr/lib/dri/swrast_dri.so"}) {
        if (found.empty() && glob(pattern, 0, nullptr, &matches) == 0 && matches.gl_pathc > 0) {
            found = matches.gl_pathv[0];
        }
        globfree(&matches);
    }
    return found;
}

std::string joined(const char* existing, const std::string& added, char separator) {
    return existing == nullptr || *existing == '\0' ? added : std::string(existing) + separator + added;
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& overrides,
                                          const std::vector<std::string>& removed) {
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    auto overridden_after = [&](std::vector<std::string>::const_iterator from, const std::string& name) {
        return std::any_of(from, overrides.end(), [&](const std::string& o) { return name_of(o) == name; });
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = name_of(text);
        const bool dropped = std::find(removed.begin(), removed.end(), name) != removed.end();
        if (!overridden_after(overrides.begin(), name) && !dropped) {
            result.push_back(text);
        }
    }
    for (auto o = overrides.begin(); o != overrides.end(); ++o) {
        // A name alone unsets the variable.
        if (!overridden_after(o + 1, name_of(*o)) && o->find('=') != std::string::npos) {
            result.push_back(*o);
        }
    }
    return result;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& working_directory, const std::string& stdout_path, const std::string& stderr_path,
            int keep_fd, std::string& why, int closed_fd) {
    CStrings c_argv(argv);
    CStrings c_env(env);
    const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || null_in < 0) {
        why = "cannot open output files: " + std::string(std::strerror(errno));
        for (int fd : {out, err, null_in}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        die_with_parent(parent);
        if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) {
            _exit(126);
        }
        dup2(null_in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (keep_fd >= 0) {
            fcntl(keep_fd, F_SETFD, 0);
        }
        if (closed_fd >= 0) {
            close(closed_fd);
        }
        // execvpe searches PATH with the child's own environment.
        execvpe(c_argv.get()[0], c_argv.get(), c_env.get());
        _exit(127);
    }
    close(out);
    close(err);
    close(null_in);
    if (pid < 0) {
        why = "fork failed: " + std::string(std::strerror(errno));
    }
    return pid;
}

void stop_process(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + PROCESS_STOP_BOUND;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarkovane-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

GameProcess::GameProcess(const XSession& session, const std::vector<std::string>& arguments,
                         const std::string& working_directory, const std::vector<std::string>& preload,
                         const std::vector<std::string>& environment, int closed_descriptor)
    : GameProcess(session, game_program(arguments), working_directory, preload, environment, closed_descriptor) {}

GameProcess::GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                         const std::vector<std::string>& environment)
    : GameProcess(session, program, working_directory, {}, environment, -1) {}

GameProcess::GameProcess(const XSession& session, const Program& program, const std::string& working_directory,
                         const std::vector<std::string>& preload, const std::vector<std::string>& environment,
                         int closed_descriptor) {
    if (output_dir_.path().empty()) {
        error_ = "cannot create a temporary directory";
        return;
    }
    const std::vector<std::string>& argv = program.command;

    // The game picks its video and render drivers itself, as on a player's
    // desktop. Only the sound goes to SDL's dummy device: this machine has no
    // sound card, and without an open device no sound would load at all.
    // The platform's own setting for its tests, if any, comes next. A test's
    // own settings come after these, and win.
    std::vector<std::string> overrides = {"DISPLAY=" + session.display_name(), "SDL_AUDIODRIVER=dummy"};
    if (*ZARKOVANE_GAME_ENVIRONMENT != '\0') {
        overrides.push_back(ZARKOVANE_GAME_ENVIRONMENT);
    }
    overrides.insert(overrides.end(), environment.begin(), environment.end());

    // For a sanitizer build: the leak check runs after the game has shut SDL
    // down, and by then libGL has unloaded Mesa's driver. What the driver
    // still held would look leaked, from allocation sites in a library that
    // is gone, which no suppression can name. Loaded up front, the driver
    // stays until the end and the check sees the game's own leaks only. The
    // rest of the third-party leaks are named in the suppressions file.
    //
    // A test's own libraries are preloaded after it. Anything preloaded comes
    // before the sanitizer's runtime, which must be told that this is meant.
    std::string libraries = std::getenv("LD_PRELOAD") != nullptr ? std::getenv("LD_PRELOAD") : "";
    const std::string driver = software_gl_driver();
    if (!driver.empty()) {
        libraries = joined(libraries.c_str(), driver, ':');
    }
    for (const std::string& library : preload) {
        libraries = joined(libraries.c_str(), library, ':');
    }
    if (!driver.empty() || !preload.empty()) {
        overrides.push_back("LD_PRELOAD=" + libraries);
        overrides.push_back("ASAN_OPTIONS=" + joined(std::getenv("ASAN_OPTIONS"), "verify_asan_link_order=0", ':'));
    }
    const char* lsan = std::getenv("LSAN_OPTIONS");
    if ((lsan == nullptr || *lsan == '\0') && path_exists(ZARKOVANE_LSAN_SUPPRESSIONS)) {
        overrides.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZARKOVANE_LSAN_SUPPRESSIONS +
                            ":print_suppressions=0");
    }
    const std::vector<std::string> env =
        environment_with(overrides, {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_VIDEO_X11_VISUALID"});
    pid_ = spawn(argv, env, working_directory, output_dir_.path() + "/stdout.txt",
                 output_dir_.path() + "/stderr.txt", -1, error_, closed_descriptor);
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !exit_status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

void GameProcess::reap(int status) {
    if (WIFEXITED(status)) {
        exit_status_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit_status_ = 128 + WTERMSIG(status);
    } else {
        exit_status_ = -1;
    }
}

bool GameProcess::running() {
    if (pid_ <= 0 || exit_status_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reap(status);
        return false;
    }
    return true;
}

std::optional<int> GameProcess::wait_for_exit(Seconds bound) {
    const auto deadline = Clock::now() + bound;
    while (running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    running();
    return exit_status_;
}

std::string GameProcess::standard_output() const {
    return unix_line_ends(read_file(output_dir_.path() + "/stdout.txt"));
}

std::string GameProcess::standard_error() const {
    return unix_line_ends(read_file(output_dir_.path() + "/stderr.txt"));
}

std::string GameProcess::output_report() const {
    return "--- game's standard output ---\n" + standard_output() + "--- game's standard error ---\n" +
           standard_error() + "---";
}

std::string GameProcess::state_report() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    const std::string stat = read_file(proc + "/stat");
    // The state follows the parenthesised command name.
    const std::string::size_type name_end = stat.rfind(')');
    const std::string state = name_end == std::string::npos ? "?" : stat.substr(name_end + 2, 1);
    return "--- the program (" + std::to_string(pid_) + "): state " + state + ", waiting in " +
           read_file(proc + "/wchan") + " ---";
}

}  // namespace e2e
