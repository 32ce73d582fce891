#pragma once
// Writing a whole file with every step checked, so that a full disk, a read-only folder or a
// device that refuses data (/dev/full) is a failure the caller hears of.

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `path` (created or truncated); with `syncToDisk` the data is on the disk
// when it returns. Returns an empty string, or the reason it failed.
std::string writeWholeFile(const std::string& path, std::string_view bytes, bool syncToDisk = false);

}  // namespace engine
