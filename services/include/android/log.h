#pragma once
// The Android log: prioritised, tagged lines. On the desktop and in tests the lines are kept
// in memory (services/android_log.h) and echoed to standard error with --log.

#ifdef __cplusplus
extern "C" {
#endif

typedef enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT = 1,
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
    ANDROID_LOG_FATAL = 7,
    ANDROID_LOG_SILENT = 8,
} android_LogPriority;

// printf-style; the formatted text is one line. Returns the number of bytes of the text.
int __android_log_print(int prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// The text as it is.
int __android_log_write(int prio, const char* tag, const char* text);

#ifdef __cplusplus
}
#endif
