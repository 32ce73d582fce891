#include "engine/background_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

void runThisThreadInBackground() {
#if defined(__linux__)
    // A niceness of its own for this thread only (Linux keeps it per thread). Not the idle
    // class: a frame that does wait for such a thread must not starve behind other programs.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace engine
