#pragma once
// The lines written through __android_log_print (android/log.h), kept for tests, and the echo
// to standard error that the program's --log turns on. Thread-safe: the Play Games handlers
// write from the service's own thread.

#include <cstddef>
#include <string>
#include <vector>

namespace services {

struct AndroidLogLine {
    int priority = 0;  // ANDROID_LOG_DEBUG (3), ANDROID_LOG_INFO (4), ...
    std::string tag;
    std::string text;  // formatted, without a trailing newline
    bool operator==(const AndroidLogLine&) const = default;
};

std::vector<AndroidLogLine> androidLogLines();
// Lines with this tag and text (any priority when priority is negative).
size_t androidLogCount(const std::string& tag, const std::string& text, int priority = -1);
void clearAndroidLog();
// With echo on, each line also goes to standard error as "I/tag: text" (the letter of its
// priority: V D I W E F).
void setAndroidLogEcho(bool echo);
// Keep at most this many lines (oldest dropped first).
void setAndroidLogCapacity(size_t capacity);

}  // namespace services
