#pragma once
// A kavaroo-server of its own for a test or a benchmark: the program started as a child process
// with the arguments given (`--port 0` picks a free port), and its address read from the line
// it prints once it listens.

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kavaroo {

class ServerProcess {
public:
    // Starts `program ARGS...` and waits up to 30 s for it to listen; throws std::runtime_error
    // saying what it printed instead.
    ServerProcess(const std::string& program, const std::vector<std::string>& args);
    ~ServerProcess() { kill(SIGTERM); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& url() const { return url_; }
    const std::string& listeningLine() const { return line_; }
    pid_t pid() const { return pid_; }
    void kill(int signal = SIGKILL);  // and waits for it

private:
    pid_t pid_ = -1;
    std::string url_;
    std::string line_;
};

}  // namespace kavaroo
