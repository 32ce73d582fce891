#pragma once
// A digest of what a scene graph shows, for telling that two runs played the same: every
// node, each parent before its children and children in drawing order, with its depth,
// position, anchor, content size, scale, rotation, opacity, tint, visibility, z and tag, the
// picture of a sprite and the text of a label, plus any numbers the caller adds (a game's
// counters); a node kept out of digests (Node::setKeptOutOfDigest) is left out with its
// subtree. Lengths and angles count to 1/1000 of a unit, so the digest does not hang on
// the last bit of a float.
//
// The same scripted run with the same seed gives the same digest; a change of behaviour that
// shows on screen or in a counter changes it.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Node;

class StateDigest {
public:
    // The subtree below (and including) `root`; nothing for null.
    void addTree(const Node* root);
    void addNumber(int64_t value);
    void addDecimal(double value);  // counted to 1/1000
    void addText(std::string_view text);

    uint64_t value() const { return hash_; }
    // Sixteen lower-case hex digits.
    std::string hex() const;

private:
    void addNode(const Node& node, int depth);
    void addBytes(const void* data, size_t size);
    uint64_t hash_ = 14695981039346656037ull;  // 64-bit FNV-1a offset basis
};

}  // namespace engine
