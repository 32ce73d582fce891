#pragma once
// What a soak measures: the time of each simulation step (the frame's input, actions,
// callbacks and scene changes, without drawing) and the resident memory at a few points, less
// the buffer of the step times itself (4 bytes a frame, set aside whole at the start).

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

class SoakStats {
public:
    // `frames`: the frames the run will take; memory is sampled at 10 %, 50 % and 100 % of it.
    explicit SoakStats(uint64_t frames);
    // After a step of `nanoseconds`, the `ran`-th step of the run.
    void step(uint64_t ran, uint64_t nanoseconds);
    // One JSON line: frames, rss_kb at the three points, the step's p50, p99 and max in
    // microseconds, and the runs and deaths the bot saw.
    std::string line(int runs, int deaths) const;

    // Resident memory of this process in kB (0 where /proc is missing).
    static long residentKb();
    // What the buffer of the step times takes, in kB: left out of the memory samples.
    long bufferKb() const;

private:
    uint64_t frames_;
    std::vector<uint32_t> stepNs_;  // the first steps_ hold the times taken so far
    size_t steps_ = 0;
    long rss_[3] = {0, 0, 0};
};

}  // namespace desktop
