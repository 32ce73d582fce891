/*
 * Keeps the fingers now down in one map from platform number to touch id, so an id freed by `up`
 * is handed out again by a later `down`.
 */
#include "finger_ids.h"

#include <set>

namespace shell {

int FingerIds::down(long long finger) {
    if (const int id = of(finger); id >= 0) return id;
    std::set<int> taken;
    for (const auto& [f, id] : ids_) taken.insert(id);
    // With 1 and 3 taken the search stops at 2.
    int id = 1;
    while (taken.count(id)) ++id;
    ids_[finger] = id;
    return id;
}

int FingerIds::of(long long finger) const {
    const auto it = ids_.find(finger);
    return it == ids_.end() ? -1 : it->second;
}

int FingerIds::up(long long finger) {
    const int id = of(finger);
    ids_.erase(finger);
    return id;
}

}  // namespace shell
