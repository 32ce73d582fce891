#pragma once
// The engine log: debug lines written by the game and the engine. Every line is kept in
// memory so that tests can read it; with echo turned on (the --log option) lines also go to
// standard error.

#include <cstdarg>
#include <deque>
#include <string>

namespace engine {

// printf-style; the formatted text is one log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    static Log& instance();
    void write(std::string line);
    const std::deque<std::string>& lines() const { return lines_; }
    // How many lines equal `line` exactly.
    int count(const std::string& line) const;
    bool contains(const std::string& line) const { return count(line) > 0; }
    void clear() { lines_.clear(); }
    void setEcho(bool echo) { echo_ = echo; }
    bool isEcho() const { return echo_; }
    // Keep at most this many lines (oldest dropped first, one for each new one, so that no
    // frame pays for dropping many at once), so a long run stays small.
    void setCapacity(size_t capacity);

private:
    std::deque<std::string> lines_;
    bool echo_ = false;
    size_t capacity_ = 100000;
};

}  // namespace engine
