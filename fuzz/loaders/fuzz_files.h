#pragma once
// What the loader fuzzers share: a folder of their own in memory (/dev/shm) that becomes the
// assets root, and a small archive format so that one input can hold a map together with its
// tilesets, templates and pictures.
//
// Archive: the bytes up to the first separator are the first file; each separator line
// "\n@@ NAME\n" starts the next file. Names are kept to letters, digits, '.', '_', '-' and '/'
// with no "..", so files stay inside the folder.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets.h"

namespace fuzzfiles {

namespace fs = std::filesystem;

// Removed when the fuzzer exits normally (its time is up); scripts/fuzz.sh removes it after a
// crash, which ends the process without exit handlers. Made before anything that registers
// exit handlers of its own, so those (the settings writer's wait) run before it goes.
inline const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("kavaroo-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    static const bool removedAtExit = [] {
        return std::atexit([] {
                   std::error_code ec;
                   fs::remove_all(folder(), ec);
               }) == 0;
    }();
    (void)removedAtExit;
    return dir;
}

inline bool goodName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-' || c == '/';
        if (!ok) return false;
    }
    return name.back() != '/';
}

inline std::vector<std::pair<std::string, std::string>> unpack(std::string_view data, const std::string& firstName) {
    constexpr std::string_view kSeparator = "\n@@ ";
    std::vector<std::pair<std::string, std::string>> files;
    std::string name = firstName;
    while (true) {
        size_t at = data.find(kSeparator);
        files.emplace_back(name, std::string(data.substr(0, at)));
        if (at == std::string_view::npos) break;
        data.remove_prefix(at + kSeparator.size());
        size_t eol = data.find('\n');
        name = std::string(data.substr(0, eol));
        data = eol == std::string_view::npos ? std::string_view() : data.substr(eol + 1);
        if (!goodName(name)) name = "skipped";
    }
    return files;
}

// Empties the folder, writes the files and makes the folder the assets root.
inline void writeTree(const std::vector<std::pair<std::string, std::string>>& files) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove_all(entry.path(), ec);
    for (const auto& [name, bytes] : files) {
        if (name == "skipped") continue;
        fs::path p = folder() / name;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    engine::Assets::setRoot(folder().string());
}

}  // namespace fuzzfiles
