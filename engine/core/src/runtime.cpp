#include "engine/runtime.h"

namespace engine {

Runtime& Runtime::instance() {
    static Runtime* runtime = new Runtime;
    return *runtime;
}

void ReleasePool::drain() {
    // Destroying a node may release more nodes into the pool; keep going until it is empty.
    while (!pending_.empty()) {
        std::vector<std::shared_ptr<Node>> batch;
        batch.swap(pending_);
        batch.clear();
    }
}

}  // namespace engine
