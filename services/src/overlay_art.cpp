/*
 * Caches labels by text and size and pictures by file name, handing out raw pointers to nodes the
 * maps keep alive. Each label request is also recorded, so the drop at a frame's end spares what
 * was asked for since beginFrame.
 */
#include "overlay_art.h"

#include <exception>

#include "engine/label.h"
#include "engine/sprite.h"

namespace services::detail {

namespace {
constexpr const char* kFont = "MidCaseBlackLine.ttf";
}  // namespace

engine::Node* OverlayArt::label(const std::string& text, int size) {
    labelsUsed_.insert({text, size});
    // A failed creation leaves a null entry here, so the next request for the same key tries
    // again.
    auto& kept = labels_[{text, size}];
    if (!kept) {
        try {
            engine::Label* l = engine::Label::createWithTTF(text, kFont, static_cast<float>(size));
            if (l) kept = l->shared_from_this();
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return kept.get();
}

engine::Node* OverlayArt::picture(const std::string& file) {
    auto& kept = pictures_[file];
    if (!kept) {
        try {
            engine::Sprite* sprite = engine::Sprite::create(file);
            if (sprite) kept = sprite->shared_from_this();
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return kept.get();
}

void OverlayArt::dropLabelsNotUsedThisFrame() {
    std::erase_if(labels_, [this](const auto& kept) { return !labelsUsed_.count(kept.first); });
}

}  // namespace services::detail
