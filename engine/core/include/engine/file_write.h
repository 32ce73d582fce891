#pragma once
// Writing a whole file with every step checked, so that a full disk, a read-only folder or a
// device that refuses data (/dev/full) is a failure the caller hears of.

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `path` (created or truncated); with `syncToDisk` the data is on the disk
// when it returns. Returns an empty string, or the reason it failed.
std::string writeWholeFile(const std::string& path, std::string_view bytes, bool syncToDisk = false);

// Replaces the file at `path` with `bytes` durably, creating its folder when missing: the bytes
// go to a temporary file beside it whose name no other writer uses (`path`.tmp-PID-N), synced
// to the disk, which is then renamed over `path`, and the folder is synced. A power cut leaves
// the old file or the new one, never an empty or half one, a reader sees one or the other, and
// two writers of the same file (two threads, two programs) never write into each other's
// temporary file. Returns an empty string, or what failed, naming the file or folder ("cannot
// make the folder D (why)" when it is missing and cannot be made there, "cannot write F (why)",
// "cannot replace F (why)", "cannot sync the folder D (why)"); a failed write
// or rename leaves the old file as it was and no temporary file behind. `errorNumber`, when
// given, receives the errno of the failure (0 on success).
std::string replaceWholeFile(const std::string& path, std::string_view bytes, int* errorNumber = nullptr);

}  // namespace engine
