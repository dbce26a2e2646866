/*
 * Runs one child program with its standard output on a pipe and watches that pipe for expected
 * lines. Start makes the pipe and spawns the child, WaitForLine cuts the arriving bytes into
 * lines, and Stop ends the child and collects its status. They share _buffer, which ReadSome fills
 * with bytes not yet consumed as lines. End of file on the pipe doubles as the sign that the child
 * is going, so both WaitForLine and Stop wait on it. A positive _pid marks a child still to be
 * reaped, so Stop has to come before another Start.
 */
#include "engine/core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A child whose output has closed is normally already gone; this only bounds the wait.
constexpr int kReapGraceMs = 1000;

// Clamped at zero because poll takes a negative timeout as "wait forever".
int RemainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string ChildProcess::StatusText(int status) {
    // Stop gives -1 when there was no child, which is not a wait status the macros below could
    // decode.
    if (status < 0) return "was not running";
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& stderrFile,
                         std::string& error) {
    if (_pid > 0) {
        error = "a child is already running";
        return false;
    }
    if (argv.empty() || argv[0].empty()) {
        error = "no program to start";
        return false;
    }
    // Checked before anything is created, so a missing or non-executable program fails with
    // nothing to clean up.
    if (::access(argv[0].c_str(), X_OK) != 0) {
        error = argv[0] + ": " + std::strerror(errno);
        return false;
    }
    int fds[2];
    // Close-on-exec keeps both original pipe ends out of the child. Only the copy that dup2 puts
    // on its standard output survives the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The child starts with default signal dispositions and nothing blocked, whatever ours are.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which outlive the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) {
        ::close(fds[0]);
        error = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    _pid = pid;
    _out = fds[0];
    // Output left over from an earlier child must not satisfy a wait on this one.
    _buffer.clear();
    return true;
}

bool ChildProcess::ReadSome(int timeoutMs, bool& ended) {
    ended = false;
    pollfd p{_out, POLLIN, 0};
    int n = ::poll(&p, 1, timeoutMs);
    // An interrupted wait counts as progress, so the caller loops and works out its remaining time
    // afresh.
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(_out, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // Zero bytes means that no write end is open any more. This can only happen because Start
    // closed the parent's own copy.
    if (got <= 0) {
        ended = true;
        return false;
    }
    _buffer.append(chunk, static_cast<size_t>(got));
    return true;
}

bool ChildProcess::WaitForLine(const std::string& prefix, int timeoutMs, std::string& line,
                               std::string& error) {
    if (_pid <= 0) {
        error = "nothing is running";
        return false;
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines are used up before reading more. With prefix "ready" and "a\nready 1\nb"
        // in the buffer, "a" is dropped, "ready 1" is returned and "b" stays until its newline
        // arrives.
        for (size_t end = _buffer.find('\n'); end != std::string::npos; end = _buffer.find('\n')) {
            std::string next = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            if (next.rfind(prefix, 0) == 0) {
                line = std::move(next);
                return true;
            }
        }
        bool ended = false;
        if (ReadSome(RemainingMs(deadline), ended)) continue;
        if (ended) {
            // Output closed: it has gone or is going; a short bounded stop reaps it either way.
            error = "it " + StatusText(Stop(kReapGraceMs)) + " before saying \"" + prefix + "\"";
            return false;
        }
        if (RemainingMs(deadline) == 0) {
            error = "no \"" + prefix + "\" line within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
    }
}

int ChildProcess::Stop(int graceMs) {
    if (_pid <= 0) return -1;
    ::kill(_pid, SIGTERM);
    // The output closes when the child goes, so waiting on the pipe bounds the wait.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(graceMs);
    bool ended = false;
    // Output is read and thrown away while waiting, since a child blocked on a full pipe could not
    // finish its shutdown.
    while (!ended && RemainingMs(deadline) > 0) {
        ReadSome(RemainingMs(deadline), ended);
        _buffer.clear();
    }
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running. SIGKILL cannot be caught, so
    // the blocking wait that follows it comes to an end.
    if (::waitpid(_pid, &status, WNOHANG) == 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &status, 0);
    }
    // Once reaped, the process id may be given to another process, so it must not be signalled
    // again. It also makes a second Stop, or the destructor, do nothing.
    _pid = -1;
    if (_out >= 0) ::close(_out);
    _out = -1;
    return status;
}

}  // namespace engine
