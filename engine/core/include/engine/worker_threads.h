#pragma once
// How many worker threads are worth starting, and whether the engine starts any.

namespace engine {

// The cores this program may run on (its affinity, not the machine's count); at least 1.
int usableCores();

// Whether the engine runs its background work (pictures decoded ahead, maps parsed ahead, the
// settings and screenshot writers, the bands of a PNG, the service stand-ins' handlers) on
// threads of its own. When off, each piece runs inline on the thread that hands it over, in the
// frame that asks for it, with the same results. On by default; off in a build without threads
// (KAVAROO_NO_THREADS: the web page, which must run from any static host). Switch it before
// the work starts (a writer or service keeps the way it was made with).
bool backgroundThreadsEnabled();
void setBackgroundThreadsEnabled(bool enabled);

}  // namespace engine
