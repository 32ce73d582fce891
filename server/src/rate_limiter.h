#pragma once
// Token buckets by key (a player's id, a client's address): `perMinute` requests a minute on
// average, up to `burst` at once. Held in memory by each server process; a process behind a
// load balancer limits what reaches it.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst);
    // 0 when a request of `key` may go now (and takes its token), else the whole seconds to
    // wait for the next one (Retry-After). `nowMs` is a steady clock's milliseconds.
    int take(const std::string& key, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        std::int64_t updatedMs;
    };
    static constexpr std::size_t kShards = 16;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        std::int64_t sweptMs = -1000000;
    };
    void forgetFull(Shard& shard, std::int64_t nowMs);

    double perMs_;
    double burst_;
    Shard shards_[kShards];
};

}  // namespace server
