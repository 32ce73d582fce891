#pragma once
// A clean director for every test, frames of exactly 1/60 s, and in-memory pictures so that
// tests need no files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace enginetest {

// What the asset error that f throws says, or nothing when f throws none: no message can pass
// for "no error". Checked with EXPECT_THAT(assetErrorOf(...), Optional(HasSubstr("...")))
// (using ::testing::Optional and ::testing::HasSubstr), or against std::nullopt.
inline std::optional<std::string> assetErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const engine::AssetError& e) {
        return e.what();
    }
    return std::nullopt;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::Log::instance().clear();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    // A picture of w x h pixels registered under `name` (as if loaded from a file).
    static std::string picture(const std::string& name, int w, int h, engine::Color4B fill = {255, 255, 255, 255}) {
        engine::TextureCache::instance().add(name, engine::Image(w, h, fill));
        return name;
    }
    engine::Sprite* sprite(int w = 10, int h = 10) {
        return engine::Sprite::create(picture("box" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h));
    }
    int frames(int n) { return driver.runFrames(n); }

    engine::Scene* scene = nullptr;
    engine::HeadlessDriver driver;
};

}  // namespace enginetest
