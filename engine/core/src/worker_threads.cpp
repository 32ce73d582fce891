/*
 * Tells how many cores the process may use and whether background threads are allowed. WorkerPool
 * reads the flag only in its constructor, so a later change leaves an existing pool as it is.
 */
#include "engine/worker_threads.h"

#include <atomic>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

namespace {
#if defined(KAVAROO_NO_THREADS)
std::atomic<bool> threadsEnabled{false};
#else
std::atomic<bool> threadsEnabled{true};
#endif
}  // namespace

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown.
    return n > 0 ? static_cast<int>(n) : 1;
}

bool backgroundThreadsEnabled() {
    return threadsEnabled.load(std::memory_order_relaxed);
}

void setBackgroundThreadsEnabled(bool enabled) {
    threadsEnabled.store(enabled, std::memory_order_relaxed);
}

}  // namespace engine
