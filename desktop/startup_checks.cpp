#include "startup_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>

namespace desktop {

namespace fs = std::filesystem;

std::string dataDirProblem(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(dir, ec)) return "not a folder";
    // A name no other file has (mkstemp makes it): a probe left by a program killed here
    // is never in the way, and the next program holding the folder clears it away.
    std::string probe = (fs::path(dir) / (kWriteProbePrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool wrote = ::write(fd, "k", 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return wrote ? std::string() : std::strerror(error);
}

std::string writeProblem(const std::string& file) {
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) return "is a folder";
    if (existed && !S_ISREG(st.st_mode)) return "not a file: a pipe or a device";
    // O_NONBLOCK: should a pipe take the name meanwhile, the open fails rather than waits.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(file.c_str());
    return {};
}

std::string lockDataDir(const std::string& dir, bool& heldByAnother) {
    heldByAnother = false;
    const std::string file = (fs::path(dir) / "kavaroo.lock").string();
    // Never closed: the lock lasts as long as the process.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot lock the data folder " + dir + ": " + file + " cannot be opened (" + std::strerror(errno) + ")";
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    const int error = errno;
    ::close(fd);
    heldByAnother = error == EWOULDBLOCK;
    if (heldByAnother) return "another kavaroo is playing with the data folder " + dir;
    return "cannot lock the data folder " + dir + " (" + std::strerror(error) + ")";
}

int removeLeftoverTemporaries(const std::string& dir) {
    static const std::regex leftover(R"(.+\.tmp-[0-9]+-[0-9]+|\.kavaroo-write-test-.+)");
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || !std::regex_match(entry.path().filename().string(), leftover))
            continue;
        if (fs::remove(entry.path(), typeError)) ++removed;
    }
    return removed;
}

}  // namespace desktop
