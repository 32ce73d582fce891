#pragma once
// The daily jungle: one level for everyone each UTC day. The leaderboard server gives its seed
// with a daily ticket, and the game plays the same level offline: both take it from here.

#include <cstdint>

namespace runs {

// The UTC day (days since 1970-01-01) of `unixMillis`.
int64_t utcDay(int64_t unixMillis);
// Today's UTC day, by the clock.
int64_t today();
// The daily jungle's seed: the same for everyone all that UTC day, different the next.
uint32_t dailySeed(int64_t day);

}  // namespace runs
