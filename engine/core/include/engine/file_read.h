#pragma once
// Reading a whole file that a player or modder may have replaced by anything: a folder, a
// device that never ends (/dev/zero), a file far larger than any the game writes.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

enum class FileReadStatus { Ok, Missing, Failed };

struct FileRead {
    FileReadStatus status = FileReadStatus::Ok;
    std::string reason;  // why it failed: "file not found", "is a folder", "larger than N bytes", ...
    std::vector<unsigned char> bytes;
};

// The whole file at `path`, at most `maxBytes` of it (more is a failure, not a cut).
FileRead readWholeFile(const std::string& path, size_t maxBytes);

}  // namespace engine
