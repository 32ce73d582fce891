#pragma once
// A menu of items (text items hold a label node). The menu claims a touch that begins on an
// enabled item of a visible menu and swallows it; the item's callback runs on an end inside
// that item. Anchor (0, 0).

#include <functional>
#include <memory>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;
    // `label` (a text label or any node) becomes the item's child and gives its size.
    static MenuItem* createWithLabel(Node* label, Callback callback);
    explicit MenuItem(Callback callback) : callback_(std::move(callback)) {}
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void activate() {
        if (callback_) callback_(this);
    }
    Node* getLabel() const { return label_; }

private:
    Callback callback_;
    bool enabled_ = true;
    Node* label_ = nullptr;
};

class Menu : public Node {
public:
    static Menu* create(const std::vector<MenuItem*>& items);
    Menu() = default;
    void addItem(MenuItem* item);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Puts the items in a column centred on the menu's position, `padding` units apart.
    void alignItemsVerticallyWithPadding(float padding);
    void onEnter() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool enabled_ = true;
    MenuItem* selected_ = nullptr;
    std::shared_ptr<EventListenerTouchOneByOne> listener_;
};

}  // namespace engine
