#pragma once
// The runner the game benchmarks measure: past its intro with the pedal held, in the first
// frame of its step, kept in the first chunk's safe start (no hazard or gap in its first 2000
// units) so that every frame steps every check over a full chunk and the hero lives on.

#include <filesystem>
#include <string>

#include "Gameplay.h"
#include "runner_session.h"

namespace bench {

// The data folder (stored settings) of the game benchmarks.
inline std::string dataDir() {
    return (std::filesystem::temp_directory_path() / "kavaroo-bench").string();
}

struct RunningGame {
    RunningGame() : session(KAVAROO_ASSETS_DIR, dataDir(), 3) {
        game = session.startRun();
        session.holdPedal();
        session.frames(1);
    }
    // Whether the runner has left the safe start; backToSafeStart() puts it back there.
    bool leftSafeStart() const { return game->chunk_map->getPositionX() < -1500; }
    void backToSafeStart() {
        game->chunk_map->setPositionX(0);
        game->water_segment->setPositionX(Gameplay::kChunkWidth);
    }

    scenarios::RunnerSession session;
    Gameplay* game;
};

}  // namespace bench
