#pragma once
// Plays the runner scene headless with the real assets, through the same input path as a
// player: touches by frame, then looks at the scene's fields, the log and the recorded sound.

#include <gtest/gtest.h>

#include <filesystem>

#include "Gameplay.h"
#include "Homepage.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"

namespace gametest {

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        engine::Director::getInstance()->reset();
        engine::Log::instance().clear();
        engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
        dataDir = fs::temp_directory_path() / ("kavaroo-game-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        engine::UserDefault::setDataDir(dataDir.string());
        auto recorder = std::make_unique<engine::RecordingAudio>();
        audio = recorder.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
        firebase::admob::testing::reset();
        engine::setRandomSeed(seed());
        Homepage::sound_flag = 0;
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        std::filesystem::remove_all(dataDir);
    }
    virtual uint64_t seed() const { return 7; }

    // Builds a runner scene and makes it the running one.
    Gameplay* start() {
        engine::Scene* scene = Gameplay::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        game = dynamic_cast<Gameplay*>(scene->getChildren().at(0).get());
        return game;
    }
    // The first touch (a tap away from the controls) and the 0.7 s intro: after this the
    // per-frame step runs from the next frame on.
    void startRun() {
        if (!game) start();
        driver.tap(9, {640, 400});
        frames(43);
    }
    void holdPedal(int id = 0) { driver.touchDown(id, {1100, 100}); }
    int frames(int n) { return driver.runFrames(n); }
    int logCount(const std::string& line) const { return engine::Log::instance().count(line); }

    std::filesystem::path dataDir;
    engine::RecordingAudio* audio = nullptr;
    engine::HeadlessDriver driver;
    Gameplay* game = nullptr;
};

}  // namespace gametest
