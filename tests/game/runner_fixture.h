#pragma once
// Plays the runner scene headless with the real assets, through the same input path as a
// player: touches by frame, then looks at the scene's fields, the log and the recorded sound.
// Small maps of fixtures/ stand in for the chunks where a case needs a layout of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Gameplay.h"
#include "Homepage.h"
#include "bot/fairness.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "play_games_fixture.h"
#include "runner_session.h"
#include "temp_dir.h"

namespace gametest {

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        engine::Log::instance().clear();
        tempDir.emplace(std::string("game-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        dataDir = tempDir->path();
        fs::create_directories(dataDir / "data");
        session.emplace(KAVAROO_ASSETS_DIR, (dataDir / "data").string(), seed());
        auto recorder = std::make_unique<engine::RecordingAudio>();
        audio = recorder.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
        firebase::admob::testing::reset();
        // Every result screen's interstitial fills, the frequency cap aside (it has tests of
        // its own).
        firebase::admob::testing::setBehaviour(firebase::admob::testing::uncapped());
        // Interstitials live for the process: one that an earlier run's result screen showed
        // would still take this run's taps. The ads change state all the same.
        firebase::admob::testing::setPlaceholdersVisible(false);
        Homepage::sound_flag = 0;
        // The counters are statics: each test starts from them as a new process does.
        Gameplay::Miles = Gameplay::gifts = Gameplay::Rabbit_count = 0;
        // The process's one Play Games service, made by the first screen that reports (a run
        // that reaches the result screen), answers through the tests' scripted backend.
        playtest::backend();
    }
    void TearDown() override {
        session.reset();
        // Pictures and maps still being read from this test's own assets folder are waited
        // for and forgotten before the folder changes or goes: a later run must not find them
        // failed, and no reader may see the folder change under it.
        if (ownAssets) {
            engine::TextureCache::instance().clear();
            engine::TmxDocument::clearCache();
        }
        engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
        ownAssets = false;
        tempDir.reset();
    }
    virtual uint64_t seed() const { return 7; }
    // A fresh start within one test, for a table of cases that each need a new run.
    void restart() {
        TearDown();
        game = nullptr;
        SetUp();
    }

    // Every chunk the runner builds from now on is the fixture map `name` (in fixtures/), in
    // the fairness check's folders: links to the real assets, with the map in place of the
    // four chunks.
    void useFixtureMap(const std::string& name) {
        const bot::ChunkFolders folders = bot::prepareChunkFolders(
            KAVAROO_ASSETS_DIR, std::string(KAVAROO_SOURCE_DIR) + "/tests/game/fixtures/" + name,
            (dataDir / "chunks").string());
        engine::Assets::setRoot(folders.assets);
        ownAssets = true;
    }

    // Builds a runner scene and makes it the running one.
    Gameplay* start() { return game = session->launch(); }
    // The first touch (a tap away from the controls) and the 0.7 s intro: after this the
    // per-frame step runs from the next frame on.
    void startRun() {
        if (!game) start();
        game = session->startRun();
    }
    void holdPedal() { session->holdPedal(); }
    int frames(int n) { return session->frames(n); }
    // Scrolls the chunk map so that one of its entities stands dx right of the hero's x (500).
    void bringToHero(const engine::Node* entity, float dx = 0) {
        game->chunk_map->setPositionX(game->hero->getPositionX() + dx - entity->getPositionX());
    }
    // Whether `child` is among `parent`'s children; `child` may be gone (a removed node is
    // destroyed at the end of its frame), so it is only compared, never read.
    static bool hasChild(const engine::Node* parent, const engine::Node* child) {
        for (const auto& c : parent->getChildren())
            if (c.get() == child) return true;
        return false;
    }
    int logCount(const std::string& line) const { return engine::Log::instance().count(line); }
    engine::HeadlessDriver& driver() { return session->driver(); }
    // The layer of the running scene (the runner, or what replaced it).
    engine::Node* runningLayer() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().at(0).get() : nullptr;
    }

    std::optional<testsupport::TempDir> tempDir;
    bool ownAssets = false;         // the assets folder is this test's own (useFixtureMap)
    std::filesystem::path dataDir;  // tempDir's folder
    engine::RecordingAudio* audio = nullptr;
    std::optional<scenarios::RunnerSession> session;
    Gameplay* game = nullptr;
};

}  // namespace gametest
