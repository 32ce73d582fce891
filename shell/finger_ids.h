#pragma once
// The touch ids of fingers, the same on every platform: each finger down is a touch of its own,
// with the smallest id from 1 that no finger down now has (the mouse is touch 0, the keys'
// controls 101 upwards). A platform names its fingers its own way (SDL's finger ids, the
// browser's pointer ids).

#include <map>

namespace shell {

class FingerIds {
public:
    // A finger went down: its touch id (the one it has when it is down already).
    int down(long long finger);
    // The touch id of a finger that is down; -1 for one that is not (its moves are dropped).
    int of(long long finger) const;
    // A finger went up or was cancelled: its touch id, or -1; it is forgotten.
    int up(long long finger);

private:
    std::map<long long, int> ids_;
};

}  // namespace shell
