#include "engine/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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

struct Written {
    bool opened = true;
    int error = 0;  // 0 or the error number
};

// Writes every byte to a file opened with `flags`.
Written writeAll(const std::string& path, std::string_view bytes, bool syncToDisk, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) return {false, errno};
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
    return {true, error};
}

// A name beside `path` that no other thread of this process and no other process uses now.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned long> next{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++next);
}

std::string failure(const std::string& step, const std::string& name, int error, int* errorNumber) {
    if (errorNumber) *errorNumber = error;
    return "cannot " + step + " " + name + " (" + std::strerror(error) + ")";
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes, bool syncToDisk) {
    const Written w = writeAll(path, bytes, syncToDisk, O_TRUNC);
    if (!w.opened) return std::string("cannot open for writing: ") + std::strerror(w.error);
    if (w.error != 0) return std::string("write failed: ") + std::strerror(w.error);
    return {};
}

std::string replaceWholeFile(const std::string& path, std::string_view bytes, int* errorNumber) {
    if (errorNumber) *errorNumber = 0;
    const std::string temp = temporaryName(path);
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    std::error_code ec;
    // Why the folder cannot be made (no permission in the one above) is the player's to hear,
    // not the "no such file" of the write that would follow; a folder missing further up is
    // what that write says anyway.
    if (!fs::create_directories(folder, ec) && ec && ec != std::errc::no_such_file_or_directory &&
        !fs::is_directory(folder))
        return failure("make the folder", folder, ec.value(), errorNumber);
    // On disk before the rename: a rename that reaches the disk before the data would leave
    // an empty file after a power cut. O_EXCL: a name left by a writer that died is never
    // shared, it only makes this write fail once.
    if (const Written w = writeAll(temp, bytes, true, O_EXCL); w.error != 0) {
        if (w.opened) ::unlink(temp.c_str());
        return failure("write", path, w.error, errorNumber);
    }
    // The rename replaces the old file in one step: a reader sees the old or the new file.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return failure("replace", path, error, errorNumber);
    }
    if (int error = syncFolder(folder); error != 0) return failure("sync the folder", folder, error, errorNumber);
    return {};
}

}  // namespace engine
