#pragma once
// Background threads that wake for short bursts of work the frame does not wait for (the
// settings file written to disk) run in the lowest scheduling class, so a burst that wakes
// while a frame runs waits for the frame instead of cutting into it, even where the whole
// game shares one core.

namespace engine {

// Moves the calling thread (only that thread) to the background class. Where the system
// has no such class, the thread keeps its priority.
void runThisThreadInBackground();

}  // namespace engine
