#include "engine/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The folder's entry for a renamed file reaches the disk only with a sync of the folder.
// Returns 0 or the error number.
int syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;  // some file systems cannot sync a folder
    ::close(fd);
    return error;
}

std::string failure(const std::string& step, const std::string& name, const std::string& why) {
    return "cannot " + step + " " + name + " (" + why + ")";
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes, bool syncToDisk) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot open for writing: ") + std::strerror(errno);
    int error = 0;
    while (!bytes.empty() && !error) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (!error && syncToDisk && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (error) return std::string("write failed: ") + std::strerror(error);
    return {};
}

std::string replaceWholeFile(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".tmp";
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows in the write below
    // On disk before the rename: a rename that reaches the disk before the data would leave
    // an empty file after a power cut.
    if (std::string why = writeWholeFile(temp, bytes, true); !why.empty()) {
        fs::remove(temp, ec);
        return failure("write", temp, why);
    }
    // The rename replaces the old file in one step: a reader sees the old or the new file.
    fs::rename(temp, path, ec);
    if (ec) {
        std::string why = ec.message();
        fs::remove(temp, ec);
        return failure("replace", path, why);
    }
    if (int error = syncFolder(folder); error != 0) return failure("sync the folder", folder, std::strerror(error));
    return {};
}

}  // namespace engine
