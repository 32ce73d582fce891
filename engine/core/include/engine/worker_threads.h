#pragma once
// How many worker threads are worth starting.

namespace engine {

// The cores this program may run on (its affinity, not the machine's count); at least 1.
int usableCores();

}  // namespace engine
