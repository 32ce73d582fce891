#pragma once
// Programmer errors: a caller broke a rule of the engine's API (a child added twice, a node
// added to itself, a frame animation on something that is not a sprite, a null scene).
// ENGINE_ASSERT(condition, message) evaluates to the condition. When it is false the assert
// handler runs: by default it writes "assertion failed: <message> (<condition>) at
// <file>:<line>" to the engine log and standard error, then aborts in debug builds; release
// builds go on, so the caller must leave the call safely:
//
//     if (!ENGINE_ASSERT(child != this, "a node cannot be its own child")) return;
//
// Tests replace the handler to see the failure without dying.

#include <functional>

namespace engine {

using AssertHandler = std::function<void(const char* condition, const char* message, const char* file, int line)>;

// Installs `handler` (null: the default one) and returns the one it replaces.
AssertHandler setAssertHandler(AssertHandler handler);

// Runs the installed handler; ENGINE_ASSERT calls it.
void assertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(condition, message) \
    (static_cast<bool>(condition) || (::engine::assertFailed(#condition, message, __FILE__, __LINE__), false))
