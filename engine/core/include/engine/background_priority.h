#pragma once
// Threads doing work that no frame waits for (the settings file written to disk, screenshots
// written) run below the game's own thread, so that where they share a core with it they take
// the time the frames leave rather than delay them.

namespace engine {

// Lowers the calling thread's scheduling priority as far as it goes without privileges; does
// nothing where the system has no per-thread priority.
void runThisThreadInBackground();

}  // namespace engine
