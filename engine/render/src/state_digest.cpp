/*
 * Folds a node tree into one running 64-bit hash, so that two trees can be compared by a short
 * string. Every value ends up in addBytes, which changes hash_, so the order of the calls is part
 * of the result. addTree walks parents before children, and hex() reads the state without ending
 * it.
 */
#include "engine/state_digest.h"

#include <cmath>
#include <cstdio>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

void StateDigest::addBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 1099511628211ull;  // 64-bit FNV prime
    }
}

// Hashes the eight bytes as they lie in memory, so the result depends on the machine's byte order.
void StateDigest::addNumber(int64_t value) {
    addBytes(&value, sizeof value);
}

void StateDigest::addDecimal(double value) {
    // Not a number and the infinities each count as a value of their own.
    if (std::isnan(value)) return addText("nan");
    if (std::isinf(value)) return addText(value > 0 ? "+inf" : "-inf");
    // Rounded to thousandths, so smaller differences vanish: 1.2346 and 1.235 both add 1235.
    addNumber(static_cast<int64_t>(std::llround(value * 1000)));
}

void StateDigest::addText(std::string_view text) {
    // The length goes first, so "ab" then "c" differs from "a" then "bc".
    addNumber(static_cast<int64_t>(text.size()));
    addBytes(text.data(), text.size());
}

void StateDigest::addTree(const Node* root) {
    if (root) addNode(*root, 0);
}

void StateDigest::addNode(const Node& node, int depth) {
    addNumber(depth);
    addDecimal(node.getPositionX());
    addDecimal(node.getPositionY());
    addDecimal(node.getAnchorPoint().x);
    addDecimal(node.getAnchorPoint().y);
    addDecimal(node.getContentSize().width);
    addDecimal(node.getContentSize().height);
    addDecimal(node.getScaleX());
    addDecimal(node.getScaleY());
    addDecimal(node.getRotation());
    Color3B tint = node.getColor();
    addNumber(int64_t{node.getOpacity()} | int64_t{tint.r} << 8 | int64_t{tint.g} << 16 | int64_t{tint.b} << 24);
    addNumber(node.isVisible());
    addNumber(node.getLocalZOrder());
    addNumber(node.getTag());
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) addText(sprite->getPictureName());
    if (const auto* label = dynamic_cast<const Label*>(&node)) addText(label->getString());
    // Counts only digested children, so a kept-out child, with its whole subtree, leaves the hash
    // unchanged.
    int64_t digested = 0;
    for (const auto& child : node.getChildren()) digested += child->isKeptOutOfDigest() ? 0 : 1;
    addNumber(digested);
    for (const auto& child : node.getChildren())
        if (!child->isKeptOutOfDigest()) addNode(*child, depth + 1);
}

std::string StateDigest::hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

}  // namespace engine
