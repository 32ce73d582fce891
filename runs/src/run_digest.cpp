/*
 * Boils the running scene and the play assets down to digests that can be compared by value. The
 * verifier compares sceneDigest with digests kept in a run, so a change to what it feeds in makes
 * runs recorded earlier differ.
 */
#include "runs/run_digest.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Gameplay.h"
#include "engine/director.h"
#include "engine/file_read.h"
#include "engine/state_digest.h"

namespace runs {

uint64_t sceneDigest() {
    engine::StateDigest d;
    engine::Director* director = engine::Director::getInstance();
    d.addTree(director->getRunningScene());
    d.addNumber(Gameplay::Miles);
    d.addNumber(Gameplay::gifts);
    d.addNumber(Gameplay::Rabbit_count);
    d.addDecimal(director->fadeAmount());
    return d.value();
}

std::string playAssetsDigest(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(assetsDir)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        // Sounds and licences change no frame.
        if (ext == ".ogg" || ext == ".wav" || ext == ".mp3" || ext == ".txt") continue;
        files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting gives the same files the same sequence
    // on each machine.
    std::sort(files.begin(), files.end());
    engine::StateDigest d;
    for (const fs::path& file : files) {
        // The relative path with forward slashes keeps the folder's location and the platform's
        // separator out of the digest.
        d.addText(fs::relative(file, assetsDir).generic_string());
        const engine::FileRead read = engine::readWholeFile(file.string(), size_t{64} << 20);
        d.addText(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
    }
    return d.hex();
}

}  // namespace runs
