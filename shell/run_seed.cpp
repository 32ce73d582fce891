/*
 * Picks the run's seed and passes it to the engine's generator, so it must run before random
 * numbers are drawn.
 */
#include "run_seed.h"

#include <chrono>

#include "engine/random.h"

namespace shell {

unsigned long long seedTheRun(Options& options) {
    if (!options.seedGiven) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // For example, 1700000000123456 microseconds leave 123456.
        options.seed =
            static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) %
            1000000000ULL;
    }
    engine::setRandomSeed(options.seed);
    return options.seed;
}

}  // namespace shell
