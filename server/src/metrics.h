/*
 * Holds the counters that the server's threads raise through small calls and that text() prints.
 * Totals only grow while the process runs and start again from zero with it; the queue length is
 * the one figure that is set outright.
 */
#pragma once
// The server's counters, shown at /metrics in Prometheus's text format.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

class Metrics {
public:
    void request(const std::string& route, int status);
    void refusal(const std::string& reason);
    void verification(const std::string& outcome, double cpuSeconds, double wallSeconds);
    void queueLength(int n) { queueLength_.store(n); }
    void ranked() { ranked_.fetch_add(1); }
    std::string text() const;

private:
    // Mutable so that the const text() can lock it.
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::map<std::string, std::uint64_t> refusals_;
    std::map<std::string, std::uint64_t> verifications_;
    double verifyCpuSeconds_ = 0, verifyWallSeconds_ = 0;
    // Upper bounds in seconds, in ascending order; wallBuckets_ takes its size from here and
    // matches it index by index.
    static constexpr std::array<double, 8> kBuckets = {0.01, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};
    std::array<std::uint64_t, kBuckets.size()> wallBuckets_{};
    std::uint64_t verifyCount_ = 0;
    std::atomic<int> queueLength_{0};
    std::atomic<std::uint64_t> ranked_{0};
};

}  // namespace server
