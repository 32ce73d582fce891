#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bot/fairness.h"
#include "engine/log.h"
#include "run.h"

namespace desktop {

int printFairness(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    engine::Log::instance().setEcho(false);
    // Runs write the stored settings at every coin: a folder in memory keeps that cheap.
    const fs::path tmp = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path work = tmp / ("kavaroo-fairness-" + std::to_string(::getpid()));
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
        std::error_code ec;
        fs::remove_all(work, ec);
        std::fprintf(stderr, "kavaroo: --fairness: %s\n", e.what());
        return 1;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    std::printf("%s\n", status == 0 ? "every chunk is fair" : "UNFAIR: see the tables above");
    return status;
}

}  // namespace desktop
