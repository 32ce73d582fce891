/*
 * Shows a pulsing word and glow over a control until the player has used it, and stores each
 * learned move as a setting. The runner attaches its layer first, then reports events: run_started
 * and first_hazard put a hint up, while ran, made, step and clear take it down. The raw node
 * pointers double as the "is showing" state, so a hint is removed through drop, which nulls its
 * pointer too.
 */
#include "FirstRunHints.h"

#include "engine/actions.h"
#include "engine/user_default.h"

using namespace engine;

namespace {
constexpr const char* kFont = "MidCaseBlackLine.ttf";
constexpr float kWordSize = 34;
constexpr Color4B kWordColour{255, 226, 120, 255};
constexpr Color4B kShadowColour{59, 36, 20, 255};
constexpr int kHintZ = 6;  // over the controls (4) and the start overlay's place (5)
constexpr double kPulseSeconds = 0.45;
}  // namespace

bool FirstRunHints::learned(const char* key) {
    return UserDefault::getInstance()->getIntegerForKey(key, 0) == 1;
}

void FirstRunHints::attach(Node* layer, bool demo) {
    layer_ = layer;
    demo_ = demo;
}

// A glow behind the button and its word over it, both breathing, so that the eye finds them
// on a busy screen without reading.
Node* FirstRunHints::show(const char* word, Vec2 centre, Vec2 wordAt, Label** wordLabel) {
    Node* hint = Node::create();
    hint->setPosition(centre);
    Sprite* glow = Sprite::create("glow2.png");
    glow->setOpacity(200);
    hint->addChild(glow, 0);
    // The word over a dark copy of itself, so that it reads over the jungle's light greens.
    Node* words = Node::create();
    words->setPosition(wordAt);
    hint->addChild(words, 1);
    Label* shadow = Label::createWithTTF(word, kFont, kWordSize);
    shadow->setTextColor(kShadowColour);
    shadow->setPosition(3, -3);
    words->addChild(shadow, 0);
    Label* label = Label::createWithTTF(word, kFont, kWordSize);
    label->setTextColor(kWordColour);
    words->addChild(label, 1);
    for (Node* pulsing : {static_cast<Node*>(glow), words}) {
        pulsing->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(kPulseSeconds, 1.15f), ScaleTo::create(kPulseSeconds, 1.0f))));
    }
    layer_->addChild(hint, kHintZ);
    if (wordLabel) *wordLabel = label;
    return hint;
}

// Takes the field by reference so that it is nulled together with the removal; calling it with no
// hint showing does nothing.
void FirstRunHints::drop(Node*& hint) {
    if (!hint) return;
    hint->removeFromParentAndCleanup(true);
    hint = nullptr;
}

void FirstRunHints::learn(const char* key) {
    // The learned test keeps every later jump or duck from writing and flushing the settings
    // again.
    if (demo_ || learned(key)) return;
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(key, 1);
    store->flush();
}

void FirstRunHints::run_started(Vec2 pedalCentre) {
    if (demo_ || !layer_ || learned(kRunKey) || pedal_) return;
    // The words stand a little left of the arrow, which sits near the screen's right edge.
    pedal_ = show("HOLD TO RUN", pedalCentre, {-70, 110});
}

void FirstRunHints::ran() {
    drop(pedal_);
    learn(kRunKey);
}

void FirstRunHints::made(Move move) {
    // A move is learned whichever hint is up, but only the matching one goes: a jump while "DUCK"
    // shows is stored and leaves "DUCK" in place.
    if (hazard_ && move == hazardMove_) {
        drop(hazard_);
        hazardWord_ = nullptr;
    }
    learn(move == Move::Jump ? kJumpKey : kDuckKey);
}

bool FirstRunHints::wants_first_hazard() const {
    return layer_ && !demo_ && !hazardMet_ && !(learned(kJumpKey) && learned(kDuckKey));
}

void FirstRunHints::first_hazard(Node* hazard, Move move, Vec2 buttonCentre) {
    if (!wants_first_hazard() || !hazard) return;
    // Set before the learned test, so a first hazard whose move is already known still uses up the
    // run's one hazard hint.
    hazardMet_ = true;
    if (learned(move == Move::Jump ? kJumpKey : kDuckKey)) return;
    hazardMove_ = move;
    // Held weakly: the hint must not keep a hazard alive after its chunk has let it go, and step
    // reads an expired pointer as gone.
    hazardNode_ = hazard->shared_from_this();
    hazard_ = show(move == Move::Jump ? "JUMP" : "DUCK", buttonCentre, {0, 100}, &hazardWord_);
}

void FirstRunHints::step(float heroX) {
    if (!hazard_) return;
    std::shared_ptr<Node> hazard = hazardNode_.lock();
    const bool gone = !hazard || !hazard->getParent();
    // The hazard's position is relative to its parent, so it is converted before the comparison.
    // With the hero at 500, a hazard at 501 keeps its hint and one at 499 loses it.
    if (gone || hazard->getParent()->toWorld(hazard->getPosition()).x < heroX) {
        drop(hazard_);
        hazardWord_ = nullptr;
    }
}

void FirstRunHints::clear() {
    drop(pedal_);
    drop(hazard_);
    // The word label is a descendant of the dropped hint, so its pointer must not outlive it.
    // hazardMet_ stays set, so no new hazard hint can start in this run.
    hazardWord_ = nullptr;
}

std::string FirstRunHints::hazard_word() const {
    return hazardWord_ ? hazardWord_->getString() : std::string();
}
