// The runner's touch handlers: the pedal area at the lower right, the intro that the first
// touch plays, and the back key.

#include <algorithm>

#include "Gameplay.h"
#include "Homepage.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

using namespace engine;

bool Gameplay::in_pedal_area(Vec2 p) {
    return kPedalArea.containsPoint(p);
}

// Both on_touch_began and on_touch_move ask this before they set is_running. Since update_started
// is set in intro_end, the pedal stays dead while the intro plays, even though intro_started is
// already true.
bool Gameplay::pedal_may_switch_on() const {
    return intro_started && !bridge_held && !is_game_over && update_started;
}

// The touches that hold the pedal area now, whether or not the pedal may be switched on yet:
// a pedal pressed before the run starts is held when it starts.
void Gameplay::follow_pedal_touch(const Touch* touch, bool holds) {
    const auto it = std::find(pedal_touches.begin(), pedal_touches.end(), touch->getId());
    if (holds && it == pedal_touches.end()) pedal_touches.push_back(touch->getId());
    if (!holds && it != pedal_touches.end()) pedal_touches.erase(it);
}

bool Gameplay::on_touch_began(Touch* touch, Event*) {
    log("touch");
    Vec2 p = touch->getLocation();
    follow_pedal_touch(touch, in_pedal_area(p));
    if (pedal_may_switch_on() && in_pedal_area(p)) is_running = true;
    if (!intro_started) {
        intro_started = true;
        start_overlay->removeFromParentAndCleanup(true);
        play_intro();
        prefetch_later_pictures();
    }
    return true;
}

void Gameplay::on_touch_move(Touch* touch, Event*) {
    follow_pedal_touch(touch, in_pedal_area(touch->getLocation()));
    if (in_pedal_area(touch->getLocation())) {
        if (pedal_may_switch_on()) is_running = true;
    } else {
        is_running = false;
    }
}

void Gameplay::on_touch_ended(Touch* touch, Event*) {
    follow_pedal_touch(touch, false);
    if (in_pedal_area(touch->getLocation())) is_running = false;
}

void Gameplay::on_touch_cancelled(Touch* touch, Event*) {
    follow_pedal_touch(touch, false);  // no longer held, but it leaves the pedal as it was
}

// Seven pictures, each followed by a 0.1 second delay, so intro_end runs about 0.7 seconds after
// the first touch. A null logLine shows its picture without logging.
void Gameplay::play_intro() {
    auto picture = [this](const char* file, const char* logLine) {
        return CallFunc::create([this, file, logLine] {
            if (logLine) log("%s", logLine);
            hero->setTexture(file);
        });
    };
    hero->runAction(Sequence::create(
        picture("taptotouch/11.png", "touch111"), DelayTime::create(0.1), picture("taptotouch/12.png", "touch222"),
        DelayTime::create(0.1), picture("taptotouch/13.png", "touch333"), DelayTime::create(0.1),
        picture("taptotouch/14.png", "touch444"), DelayTime::create(0.1), picture("taptotouch/15.png", nullptr),
        DelayTime::create(0.1), picture("taptotouch/16.png", nullptr), DelayTime::create(0.1),
        picture("taptotouch/17.png", "touch177777777"), DelayTime::create(0.1),
        CallFunc::create([this] { intro_end(); })));
}

void Gameplay::intro_end() {
    if (Homepage::sound_flag == 0) {
        AudioEngine::getInstance()->playBackgroundMusic("sound/Jungle_theme.mp3", true);
        AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
    }
    log("touchlastttttttt");
    jump_button->setEnabled(true);
    down_button->setEnabled(true);
    scheduleUpdate();
    update_started = true;
    hints.run_started(kPedalPicturePosition + Vec2(65, 0));  // the arrow's middle
    // A finger or key on the pedal since before the run could start runs at once, without
    // being let go and pressed again.
    if (!pedal_touches.empty() && pedal_may_switch_on()) is_running = true;
}

void Gameplay::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::KEY_BACK) return;
    AudioEngine::getInstance()->stopBackgroundMusic(true);
    // The banner is a platform view outside the scene graph, so replacing the scene would not take
    // it off the screen.
    banner->Hide();
    Director::getInstance()->replaceScene(Homepage::createScene(), 1.0);
}
