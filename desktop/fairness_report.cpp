#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "bot/fairness.h"
#include "engine/log.h"
#include "engine/number_reader.h"
#include "run.h"

namespace desktop {

int printFairness(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    engine::Log::instance().setEcho(false);
    // Runs write the stored settings at every coin: a folder in memory keeps that cheap.
    const fs::path tmp = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string prefix = "kavaroo-fairness-";
    const fs::path work = tmp / (prefix + std::to_string(::getpid()));
    // A check stopped by a signal (Ctrl-C, kill) could not remove its folder: the next one
    // removes the folders of checks whose process is gone.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::optional<uint64_t> pid = engine::readUnsigned(name.substr(prefix.size()), 1u << 30);
        if (pid && ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) {
            std::error_code removeError;
            fs::remove_all(entry.path(), removeError);
        }
    }
    int status = 0;
    try {
        for (int chunk = 1; chunk <= 4; ++chunk) {
            const fs::path map = fs::path(assetsDir) / ("platform" + std::to_string(chunk) + ".tmx");
            // A folder per chunk: maps are cached by their path.
            bot::ChunkFairness result =
                bot::measureChunk(assetsDir, map.string(), (work / std::to_string(chunk)).string());
            result.opening = bot::opensARun(chunk);
            std::printf("%s\n", bot::fairnessTable(result).c_str());
            std::fflush(stdout);
            if (!result.fair()) status = 1;
        }
    } catch (const std::exception& e) {
        fs::remove_all(work, ec);
        std::fprintf(stderr, "kavaroo: --fairness: %s\n", e.what());
        return 1;
    }
    fs::remove_all(work, ec);
    std::printf("%s\n", status == 0 ? "every chunk is fair" : "UNFAIR: see the tables above");
    return status;
}

}  // namespace desktop
