#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileRead readWholeFile(const std::string& path, size_t maxBytes) {
    FileRead r;
    auto fail = [&](FileReadStatus status, std::string reason) {
        r.status = status;
        r.reason = std::move(reason);
        r.bytes.clear();
        return r;
    };
    if (path.empty()) return fail(FileReadStatus::Missing, "file not found (empty name)");
    // O_NONBLOCK: a pipe nobody writes to opens at once (and reads as empty) instead of
    // waiting for a writer forever; reads block again from here on, so a pipe with a writer
    // is read to its end.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        return fail(e == ENOENT || e == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed,
                    e == ENOENT || e == ENOTDIR ? "file not found" : std::string("cannot open: ") + std::strerror(e));
    }
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(FileReadStatus::Failed, "is a folder, not a file");
    }
    // Regular files say their size; devices and pipes are read until the limit.
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(FileReadStatus::Failed, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    r.bytes.resize(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : std::min<size_t>(maxBytes, 1 << 16));
    size_t have = 0;
    while (true) {
        if (have == r.bytes.size()) {
            if (have > maxBytes) break;
            r.bytes.resize(std::min(maxBytes + 1, std::max<size_t>(have * 2, 4096)));
        }
        ssize_t n = ::read(fd, r.bytes.data() + have, r.bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return fail(FileReadStatus::Failed, std::string("read error: ") + std::strerror(e));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > maxBytes) return fail(FileReadStatus::Failed, "larger than " + std::to_string(maxBytes) + " bytes");
    r.bytes.resize(have);
    return r;
}

}  // namespace engine
