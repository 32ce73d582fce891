/*
 * Turns a press and a release on the same item into one activate call. The began closure keeps the
 * item under the touch in selected_, and the ended closure searches again and compares the two.
 */
#include "engine/menu.h"

#include "control_touch.h"

namespace engine {

MenuItem* MenuItem::createWithLabel(Node* label, Callback callback) {
    MenuItem* item = makeNode<MenuItem>(std::move(callback));
    item->setAnchorPoint({0.5f, 0.5f});
    if (label) {
        Size s = label->getContentSize();
        item->setContentSize(s);
        label->setAnchorPoint({0.5f, 0.5f});
        // Centres the label in the item: an 80 x 20 label sits at (40, 10).
        label->setPosition(s.width / 2, s.height / 2);
        item->addChild(label);
        item->label_ = label;
    }
    return item;
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    Menu* menu = makeNode<Menu>();
    for (MenuItem* item : items) menu->addItem(item);
    return menu;
}

void Menu::addItem(MenuItem* item) {
    addChild(item);
}

// Positions are item centres, so this relies on the (0.5, 0.5) anchor that createWithLabel sets.
// Heights 20 and 30 with padding 10 give total 60: y starts at 30, and the centres land at 20 and
// -15.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    float total = 0;
    for (const auto& c : getChildren()) total += c->getContentSize().height * c->getScaleY() + padding;
    total -= padding;
    float y = total / 2;
    for (const auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // Searches backwards, so where items overlap the later child wins.
    for (auto it = getChildren().rbegin(); it != getChildren().rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (contentContains(*item, world)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    EventListenerTouchOneByOne& listener = renewControlListener(this, listener_);
    listener.onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isVisibleInTree()) return false;
        selected_ = itemAt(t->getLocation());
        return selected_ != nullptr;
    };
    listener.onTouchEnded = [this](Touch* t, Event*) {
        MenuItem* item = itemAt(t->getLocation());
        MenuItem* chosen = selected_;
        // Cleared before activate, so no member is touched after the callback has run.
        selected_ = nullptr;
        if (item && item == chosen) item->activate();
    };
    listener.onTouchCancelled = [this](Touch*, Event*) { selected_ = nullptr; };
}

}  // namespace engine
