#include "rate_limiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace server {

namespace {
// Past this many keys in a shard, buckets that refilled are dropped (a full bucket and none at
// all allow the same), at most once a second so that a flood of new keys costs no sweep each.
// Past the hard cap a shard forgets everything rather than grow without end.
constexpr std::size_t kShardKeys = 4096;
constexpr std::size_t kShardCap = 16384;
constexpr std::int64_t kSweepEveryMs = 1000;
}  // namespace

RateLimiter::RateLimiter(double perMinute, double burst) : perMs_(perMinute / 60000.0), burst_(std::max(1.0, burst)) {}

void RateLimiter::forgetFull(Shard& shard, std::int64_t nowMs) {
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
        double tokens = it->second.tokens + (nowMs - it->second.updatedMs) * perMs_;
        it = tokens >= burst_ ? shard.buckets.erase(it) : std::next(it);
    }
}

int RateLimiter::take(const std::string& key, std::int64_t nowMs) {
    Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() >= kShardKeys && nowMs - shard.sweptMs >= kSweepEveryMs) {
        forgetFull(shard, nowMs);
        shard.sweptMs = nowMs;
    }
    if (shard.buckets.size() >= kShardCap) shard.buckets.clear();
    auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{burst_, nowMs});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(burst_, b.tokens + (nowMs - b.updatedMs) * perMs_);
        b.updatedMs = nowMs;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    if (perMs_ <= 0) return 3600;
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perMs_ / 1000.0)));
}

}  // namespace server
