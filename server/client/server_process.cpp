/*
 * Starts a program as a child with its standard output on a pipe, reads the first line to learn
 * the address, and later signals and reaps the child.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace kavaroo {

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    // While the parent held a write end, a child that died early would never show as end of file,
    // and poll would sit out its timeout.
    close(out[1]);
    char c = 0;
    pollfd pfd{out[0], POLLIN, 0};
    while (line_.find('\n') == std::string::npos && poll(&pfd, 1, 30000) == 1 && read(out[0], &c, 1) == 1) line_ += c;
    close(out[0]);
    std::size_t at = line_.find("http://");
    if (at == std::string::npos) {
        kill();
        throw std::runtime_error("kavaroo-server did not start: " + line_);
    }
    url_ = line_.substr(at, line_.find(' ', at) - at);
}

void ServerProcess::kill(int signal) {
    // After the first kill pid_ is -1, so the destructor's call does nothing.
    if (pid_ < 0) return;
    ::kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace kavaroo
