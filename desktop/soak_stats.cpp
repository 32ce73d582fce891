/*
 * Collects one time per simulation step and three samples of resident memory, then sums them up as
 * a line of JSON. Steps fill a buffer set aside by the constructor, and the same buffer's size is
 * taken off each memory sample.
 */
#include "soak_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace desktop {

SoakStats::SoakStats(uint64_t frames) : frames_(frames) {
    // Every page of the buffer written now, so that it is resident, and its size known, at
    // each of the samples, which leave it out: they measure the game, not the measuring.
    stepNs_.assign(static_cast<size_t>(std::min<uint64_t>(frames, 50'000'000)), 0);
}

void SoakStats::step(uint64_t ran, uint64_t nanoseconds) {
    // Times are kept in 32 bits, so a step longer than about 4.29 seconds is stored as that limit
    // instead of wrapping to a small number.
    const auto ns = static_cast<uint32_t>(std::min<uint64_t>(nanoseconds, std::numeric_limits<uint32_t>::max()));
    if (steps_ < stepNs_.size()) {
        stepNs_[steps_] = ns;
    } else {
        // Past the prepared size the buffer grows, and bufferKb follows because it reads the
        // capacity.
        stepNs_.push_back(ns);
    }
    ++steps_;
    // The lower bound of 1 gives short runs a first sample: 5 frames give marks 1, 2 and 5. With 1
    // frame all three marks fall on the same step.
    const uint64_t marks[3] = {std::max<uint64_t>(1, frames_ / 10), std::max<uint64_t>(1, frames_ / 2), frames_};
    for (int i = 0; i < 3; ++i)
        if (ran == marks[i]) rss_[i] = std::max(0L, residentKb() - bufferKb());
}

long SoakStats::bufferKb() const {
    return static_cast<long>(stepNs_.capacity() * sizeof(uint32_t) / 1024);
}

long SoakStats::residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    // The second field of statm counts pages, so with pages of 4096 bytes each counts as 4 kB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string SoakStats::line(int runs, int deaths) const {
    // A copy of the filled part only, since the unused zeros would pull the percentiles down and
    // nth_element reorders what it works on.
    std::vector<uint32_t> sorted(stepNs_.begin(), stepNs_.begin() + static_cast<std::ptrdiff_t>(steps_));
    auto at = [&](double q) -> double {
        if (sorted.empty()) return 0;
        // With 4 times, q of 0.50 gives index 2, the third smallest. The bound keeps the index
        // inside the list.
        const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(i), sorted.end());
        return sorted[i] / 1000.0;
    };
    const double p50 = at(0.50), p99 = at(0.99);
    const double max = sorted.empty() ? 0 : *std::max_element(sorted.begin(), sorted.end()) / 1000.0;
    char out[320];
    std::snprintf(out, sizeof out,
                  "{\"soak_frames\":%zu,\"rss_kb_10\":%ld,\"rss_kb_50\":%ld,\"rss_kb_100\":%ld,\"step_us_p50\":%.1f,"
                  "\"step_us_p99\":%.1f,\"step_us_max\":%.1f,\"runs\":%d,\"deaths\":%d}",
                  steps_, rss_[0], rss_[1], rss_[2], p50, p99, max, runs, deaths);
    return out;
}

}  // namespace desktop
