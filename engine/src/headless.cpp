/*
 * Runs the Director a frame at a time with scripted input, renders its scene into an image in
 * memory and looks up nodes in a tree. Scheduled events wait in pending_, ordered by frame, until
 * runFrames queues them just before the frame they belong to. Scheduling alone therefore delivers
 * nothing; frames have to be run afterwards.
 */
#include "engine/headless.h"

#include <algorithm>

namespace engine {

// With frames 3, 5, 5, 8 pending, a new event for 5 goes in just before the 8.
void HeadlessDriver::schedule(const ScriptedInput& input) {
    // Keep pending_ sorted by frame, stable for events of the same frame.
    auto pos = std::upper_bound(pending_.begin(), pending_.end(), input,
                                [](const auto& a, const auto& b) { return a.frame < b.frame; });
    pending_.insert(pos, input);
}

void HeadlessDriver::schedule(const std::vector<ScriptedInput>& inputs) {
    for (const auto& i : inputs) schedule(i);
}

void HeadlessDriver::next(InputEvent::Kind kind, int id, Vec2 p) {
    ScriptedInput in;
    // The counter holds finished frames, so at 10 the event is set for 11, the number runFrames
    // works out for its next frame.
    in.frame = frame() + 1;
    in.event.kind = kind;
    in.event.id = id;
    in.event.position = p;
    schedule(in);
}

void HeadlessDriver::keyReleased(int code) {
    ScriptedInput in;
    in.frame = frame() + 1;
    in.event.kind = InputEvent::Kind::Key;
    in.event.keyCode = code;
    schedule(in);
}

void HeadlessDriver::tap(int id, Vec2 p) {
    touchDown(id, p);
    ScriptedInput up;
    // The release comes a frame after the next one, so a single runFrames(1) leaves it pending.
    up.frame = frame() + 2;
    up.event.kind = InputEvent::Kind::Up;
    up.event.id = id;
    up.event.position = p;
    schedule(up);
}

uint64_t HeadlessDriver::frame() const {
    return Director::getInstance()->getTotalFrames();
}

int HeadlessDriver::runFrames(int n) {
    Director* d = Director::getInstance();
    int ran = 0;
    for (int i = 0; i < n && !d->isEnded(); ++i) {
        uint64_t f = d->getTotalFrames() + 1;
        size_t k = 0;
        while (k < pending_.size() && pending_[k].frame <= f) d->queueInput(pending_[k++].event);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(k));
        if (!d->mainLoop(kFrameTime)) break;
        ++ran;
    }
    return ran;
}

// The predicate is tested before each frame and once after the last: a limit of 3 runs at most 3
// frames and tests up to 4 times.
bool HeadlessDriver::runUntil(const std::function<bool()>& pred, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (pred()) return true;
        if (runFrames(1) == 0) return pred();
    }
    return pred();
}

Image renderScreenshot(const Director& director, int width, int height) {
    Size design = director.getWinSize();
    // Written as a negated comparison so that NaN also falls back to the default size.
    if (!(design.width > 0) || !(design.height > 0)) design = {1280, 720};
    SoftwareCanvas canvas(width, height, Rect(0, 0, design.width, design.height));
    canvas.beginFrame({0, 0, 0, 255});
    director.drawScene(canvas);
    canvas.forceOpaque();
    return canvas.takeImage();
}

Node* findNodeByName(Node* root, const std::string& name) {
    Node* found = nullptr;
    root->forEachInDrawOrder([&](Node* n) {
        // The walk goes on after a match, so the check on found keeps the first node in draw
        // order.
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

std::vector<Sprite*> findSpritesByPicture(Node* root, const std::string& picture) {
    std::vector<Sprite*> found;
    root->forEachInDrawOrder([&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getPictureName() == picture) found.push_back(s);
    });
    return found;
}

}  // namespace engine
