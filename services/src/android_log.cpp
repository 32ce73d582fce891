/*
 * Keeps the lines logged through the Android C logging functions in memory, oldest first, so that
 * they can be listed and counted afterwards. Both entry points build a string and pass it to
 * write(), which strips trailing newlines, echoes the line to stderr if asked, stores it and drops
 * the oldest lines beyond the capacity. One mutex guards the lines and the settings, so any thread
 * may log.
 */
#include "services/android_log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

#include "android/log.h"

namespace services {
namespace {

struct AndroidLog {
    std::mutex mutex;
    std::deque<AndroidLogLine> lines;
    size_t capacity = 100000;
    bool echo = false;
};

AndroidLog& androidLog() {
    static AndroidLog* log = new AndroidLog;  // never destroyed: lines may come during exit
    return *log;
}

char priorityLetter(int priority) {
    switch (priority) {
        case ANDROID_LOG_VERBOSE:
            return 'V';
        case ANDROID_LOG_DEBUG:
            return 'D';
        case ANDROID_LOG_INFO:
            return 'I';
        case ANDROID_LOG_WARN:
            return 'W';
        case ANDROID_LOG_ERROR:
            return 'E';
        case ANDROID_LOG_FATAL:
            return 'F';
        default:
            return '?';
    }
}

void write(int priority, const char* tag, std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The echo has to come before the push, which moves the text away.
    if (log.echo) std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag ? tag : "", text.c_str());
    log.lines.push_back({priority, tag ? tag : "", std::move(text)});
    while (log.lines.size() > log.capacity) log.lines.pop_front();
}

}  // namespace

std::vector<AndroidLogLine> androidLogLines() {
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return {log.lines.begin(), log.lines.end()};
}

// Tag and text must match in full, and a negative priority matches every priority. Stored texts
// have lost their trailing newlines, so a text that ends in one finds nothing.
size_t androidLogCount(const std::string& tag, const std::string& text, int priority) {
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    size_t n = 0;
    for (const AndroidLogLine& l : log.lines) {
        if (l.tag == tag && l.text == text && (priority < 0 || l.priority == priority)) ++n;
    }
    return n;
}

void clearAndroidLog() {
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.lines.clear();
}

void setAndroidLogEcho(bool echo) {
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.echo = echo;
}

// Lowering the capacity drops the oldest surplus lines at once. With 0 nothing is kept, though the
// echo still works.
void setAndroidLogCapacity(size_t capacity) {
    AndroidLog& log = androidLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.capacity = capacity;
    while (log.lines.size() > log.capacity) log.lines.pop_front();
}

}  // namespace services

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The arguments are walked twice, first to measure and then to write, and a va_list cannot be
    // reused after the first walk, hence the copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The size passed includes the terminator, which falls on the string's own closing null: for
    // "%d" with 42, n is 2 and the size is 3. If measuring fails, an empty line is logged and the
    // negative n returned.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    services::write(prio, tag, std::move(text));
    return n;
}

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
    std::string s = text ? text : "";
    // Counted before write() strips newlines, so "a\n" returns 2 although "a" is stored.
    int n = static_cast<int>(s.size());
    services::write(prio, tag, std::move(s));
    return n;
}
