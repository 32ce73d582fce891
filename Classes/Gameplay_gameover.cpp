// The end of a run. There are no lives: a fatal contact, a fall out of the world or a burnt
// stick calls gameover_done, which silences the game and freezes the controls, and each way
// plays a short farewell of its own before the result screen replaces the runner.

#include "Gameplay.h"
#include "Homepage.h"
#include "RunStarts.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "resultscreen.h"

using namespace engine;

namespace {
constexpr double kDeathPictureSeconds = 0.1;
constexpr float kStandingHeight = 128;   // where the hero shows its death by contact
constexpr float kRabbitKnockBack = 80;   // a rabbit throws the hero back
constexpr float kFallDeathHeight = 115;  // below the ground of the lowest chunk
constexpr float kResultHeight = -100;    // well below the screen
constexpr float kFallenTilt = 60;        // degrees, clockwise
constexpr float kBurntDriftX = 40;
constexpr double kBurntFallSeconds = 0.3;
constexpr double kResultFadeSeconds = 0.3;
}  // namespace

void Gameplay::gameover_done() {
    if (Homepage::sound_flag == 0) {
        AudioEngine::getInstance()->stopBackgroundMusic(true);
        AudioEngine::getInstance()->playEffect("sound/fall.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    banner->Hide();
    hints.clear();
    stopAllActions();
    hero->stopAllActions();  // the run animation, a jump, a stomp's hop
    is_game_over = true;
    jump_button->setEnabled(false);
    down_button->setEnabled(false);
    is_running = false;
    is_falling = false;
    is_jumping = false;
}

// The per-frame step stops, but the rest of this frame still runs.
void Gameplay::die_by_contact(DeathCause cause) {
    if (cause == DeathCause::Fire) hero->setColor(Color3B::BLACK);
    unscheduleUpdate();
    gameover_done();
    if (cause == DeathCause::Rabbit) hero->setPositionX(hero->getPositionX() - kRabbitKnockBack);
    hero->setPositionY(kStandingHeight);
    auto picture = [this](const char* file) { return CallFunc::create([this, file] { hero->setTexture(file); }); };
    auto wait = [] { return DelayTime::create(kDeathPictureSeconds); };
    hero->runAction(Sequence::create(picture("death/2.png"), wait(), picture("death/3.png"), wait(),
                                     picture("death/4.png"), wait(), picture("death/5.png"), wait(),
                                     CallFunc::create([this] { show_result_screen(); })));
}

// A fall keeps the per-frame step running: the support step goes on pulling the hero down
// until it is well below the screen. NOTE: none of the other steps looks at is_game_over, so
// a hazard met while falling starts its own death by contact.
void Gameplay::step_falling_out() {
    if (hero->getPositionY() < kFallDeathHeight && !is_game_over) {
        log("goddddddddddddddddddddddd");
        is_running = false;
        hero->setRotation(kFallenTilt);
        gameover_done();
    }
    if (hero->getPositionY() < kResultHeight && is_game_over) {
        unscheduleUpdate();
        show_result_screen();
    }
}

// The end of a stick's burn: the hero, burnt and tilted, drops out of the world.
void Gameplay::burn_fall() {
    hero->setColor(Color3B::BLACK);
    hero->setRotation(kFallenTilt);
    hero->runAction(
        Sequence::create(MoveTo::create(kBurntFallSeconds, {hero->getPositionX() + kBurntDriftX, kResultHeight}),
                         CallFunc::create([this] { show_result_screen(); })));
}

void Gameplay::show_result_screen() {
    RunStarts::ended();
    Director::getInstance()->replaceScene(resultscreen::createScene(), kResultFadeSeconds);
}
