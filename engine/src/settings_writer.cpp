#include "settings_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/file_write.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The folder's entry for the renamed file reaches the disk only with a sync of the folder.
// Returns 0 or the error number.
int syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;  // some file systems cannot sync a folder
    ::close(fd);
    return error;
}

}  // namespace

SettingsWriter::SettingsWriter(std::string folder, std::string path)
    : folder_(std::move(folder)), path_(std::move(path)), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();  // the thread writes what is pending before it stops
}

void SettingsWriter::write(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(text);  // an older text still waiting is dropped: this one holds it all
    }
    wake_.notify_one();
}

bool SettingsWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastOk_;
}

std::vector<std::string> SettingsWriter::takeProblems() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(problems_, {});
}

void SettingsWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping, and everything handed over is written
        const std::string text = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        std::string problem = replaceFile(text);
        lock.lock();
        busy_ = false;
        lastOk_ = problem.empty();
        if (lastOk_)
            written_.store(true, std::memory_order_release);
        else
            problems_.push_back(std::move(problem));
        idle_.notify_all();
    }
}

std::string SettingsWriter::replaceFile(const std::string& text) const {
    const std::string temp = path_ + ".tmp";
    std::error_code ec;
    fs::create_directories(folder_, ec);  // a failure shows in the write below
    // On disk before the rename: a rename that reaches the disk before the data would leave
    // an empty file after a power cut.
    if (std::string why = writeWholeFile(temp, text, true); !why.empty()) {
        fs::remove(temp, ec);
        return "settings: cannot write " + temp + " (" + why + ")";
    }
    // The rename replaces the old file in one step: a reader sees the old or the new file.
    fs::rename(temp, path_, ec);
    if (ec) {
        std::string why = ec.message();
        fs::remove(temp, ec);
        return "settings: cannot replace " + path_ + " (" + why + ")";
    }
    if (int error = syncFolder(folder_); error != 0)
        return "settings: cannot sync the folder " + folder_ + " (" + std::strerror(error) + ")";
    return {};
}

}  // namespace engine
