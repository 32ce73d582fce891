/*
 * Keeps the latest log lines in memory, up to a capacity, and can echo them to stderr.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(std::string line) {
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
    while (lines_.size() > capacity_) lines_.pop_front();
}

void Log::setCapacity(size_t capacity) {
    capacity_ = capacity;
    while (lines_.size() > capacity_) lines_.pop_front();
}

// Sees only lines still kept; those dropped for capacity no longer count.
int Log::count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines_) n += (l == line);
    return n;
}

void log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters plus the closing zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Log::instance().write(buffer);
}

}  // namespace engine
