#pragma once
// Nodes kept alive until the end of the current frame: new nodes not yet in a tree and
// nodes just removed from one.

#include <memory>
#include <vector>

namespace engine {

class Node;

class ReleasePool {
public:
    void add(std::shared_ptr<Node> node) { pending_.push_back(std::move(node)); }
    // Drops the pool's references; a node nobody else holds is destroyed now.
    void drain();
    size_t size() const { return pending_.size(); }

private:
    std::vector<std::shared_ptr<Node>> pending_;
};

}  // namespace engine
