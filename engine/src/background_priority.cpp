#include "background_priority.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace engine {

void runThisThreadInBackground() {
#if defined(__linux__)
    // A thread of the idle class never preempts a normal one when it wakes; it runs when the
    // frame loop waits (between frames, or on a result of its own).
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
}

}  // namespace engine
