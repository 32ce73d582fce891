#pragma once
// What a run file's digests hold: the running scene's state digest (engine/state_digest.h:
// every node, with the labels' sizes as the fonts' rasteriser gives them, which every build
// links) and the runner's three counters and the fade between scenes, as the golden run
// takes it.

#include <cstdint>
#include <string>

namespace runs {

uint64_t sceneDigest();
// The part of it a run file keeps.
inline uint32_t storedDigest(uint64_t digest) {
    return static_cast<uint32_t>(digest);
}

// A digest (16 hex digits) of the asset files that bear on play under `assetsDir`: everything
// but the sounds. The golden run test holds it beside kRulesVersion.
std::string playAssetsDigest(const std::string& assetsDir);

}  // namespace runs
