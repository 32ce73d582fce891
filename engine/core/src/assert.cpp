/*
 * Reports a failed assertion to the installed handler or, when there is none, to the log and
 * stderr. The default handler aborts only in builds without NDEBUG; otherwise assertFailed()
 * returns and the caller carries on.
 */
#include "engine/assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

void defaultHandler(const char* condition, const char* message, const char* file, int line) {
    std::string text =
        std::string("assertion failed: ") + message + " (" + condition + ") at " + file + ":" + std::to_string(line);
    Log::instance().write(text);
    if (!Log::instance().isEcho()) std::fprintf(stderr, "%s\n", text.c_str());  // echo prints it already
#ifndef NDEBUG
    std::abort();
#endif
}

AssertHandler& installed() {
    // Created on first use, so an assertion can fail or a handler can be set while static objects
    // elsewhere are still being initialised.
    static AssertHandler handler;  // empty: the default one
    return handler;
}

}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
    AssertHandler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    // A copy: the handler may replace itself.
    AssertHandler handler = installed();
    if (handler)
        handler(condition, message, file, line);
    else
        defaultHandler(condition, message, file, line);
}

}  // namespace engine
