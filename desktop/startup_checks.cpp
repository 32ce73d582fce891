/*
 * Finds out by real file operations whether a folder or file can be written, returning the
 * system's reason as text on failure.
 */
#include "startup_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace desktop {

namespace fs = std::filesystem;

std::string dataDirProblem(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(dir, ec)) return "not a folder";
    const std::string probe = (fs::path(dir) / (".kavaroo-write-test-" + std::to_string(::getpid()))).string();
    // O_EXCL refuses a name already there, so the unlink below removes only a file made here.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const bool wrote = ::write(fd, "k", 1) == 1;
    // Saved first, since close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return wrote ? std::string() : std::strerror(error);
}

std::string writeProblem(const std::string& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "is a folder";
    const bool existed = fs::exists(file, ec);
    // Without O_TRUNC an existing file keeps its contents.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(file.c_str());
    return {};
}

}  // namespace desktop
