/*
 * Turns the clock into a UTC day number and a day number into a seed, keeping no state.
 */
#include "runs/daily_jungle.h"

#include <chrono>

namespace runs {

int64_t utcDay(int64_t unixMillis) {
    constexpr int64_t kDay = 86400000;
    // Rounds down before 1970 too: -1 gives -86400000 / kDay = -1, where plain division would give
    // 0.
    return unixMillis >= 0 ? unixMillis / kDay : (unixMillis - kDay + 1) / kDay;
}

int64_t today() {
    using namespace std::chrono;
    return utcDay(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

uint32_t dailySeed(int64_t day) {
    // SplitMix64's finaliser: neighbouring days get unrelated seeds.
    uint64_t z = static_cast<uint64_t>(day) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Keeps 31 bits, so the seed also fits a signed 32-bit integer.
    return static_cast<uint32_t>(z & 0x7fffffffu);
}

}  // namespace runs
