#pragma once
// A program started beside ours with an argument vector (never through a shell), its standard
// output read line by line through a pipe, stopped with SIGTERM and then waited for.

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

class ChildProcess {
public:
    ChildProcess() = default;
    // Stops a child still running (Stop with its default grace).
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path; the search path is not used) with argv. Its standard input is
    // /dev/null, its standard output our pipe, its standard error appended to stderrFile (or
    // ours when empty). False with the reason in error when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& stderrFile, std::string& error);

    // Reads output until a line starting with prefix arrives (true, the line in line), the
    // child closes its output or exits (false), or timeoutMs passes (false). Lines before it
    // are dropped.
    bool WaitForLine(const std::string& prefix, int timeoutMs, std::string& line, std::string& error);

    // SIGTERM, then up to graceMs for the child to go (its output closing), then SIGKILL.
    // Returns the exit status as waitpid gives it, or -1 when nothing was running.
    int Stop(int graceMs = 10000);

    // "exited with code N" or "ended by signal N", for a status Stop returned.
    static std::string StatusText(int status);

    bool Running() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }

private:
    // Reads what is there within timeoutMs; false at end of output or timeout.
    bool ReadSome(int timeoutMs, bool& ended);

    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
};

}  // namespace engine
