// Every asset the game names loads through the engine, and the pictures keep the sizes that
// the game's collision boxes and layout depend on.

#include "engine/assets.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"

using namespace engine;

namespace {
// Resets the director before and after each test and points the engine at the game's asset folder,
// so the tests can name files as the game does.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
    void TearDown() override { Director::getInstance()->reset(); }
};

// Replaces the first %d only: "bg%d.png" with 3 gives "bg3.png". The pattern must contain one,
// since replace() throws std::out_of_range when find() returns npos.
std::string numbered(const std::string& pattern, int n) {
    std::string s = pattern;
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
}

// Expected size: exact when the tolerance is 0, else within that fraction of it.
struct PictureRule {
    const char* name;
    // A 0 means that side is not checked: water.png is held to its width of 2560 and may have any
    // height.
    float width, height;
    // For coin.png, 0.2 accepts widths from 33.6 to 50.4 and heights from 48 to 72.
    float tolerance;
};
}  // namespace

TEST_F(AssetsTest, PicturesLoadAtTheSizesTheGameRelies) {
    const PictureRule rules[] = {
        {"water.png", 2560, 0, 0},
        {"base.png", 394, 30, 0},
        {"obs.png", 64, 200, 0},
        {"coin.png", 42, 60, 0.2f},
        {"line.png", 12, 30, 0},
        {"rope.png", 12, 30, 0},
        {"spikes.png", 60, 50, 0.2f},
        {"heart1.png", 100, 100, 0},
        {"heart2.png", 100, 100, 0},
        {"heart3.png", 100, 100, 0},
        {"heart4.png", 100, 100, 0},
        {"star-rabbit1.png", 90, 90, 0.2f},
        {"star-rabbit2.png", 90, 90, 0.2f},
        {"hero_down.png", 110, 80, 0.15f},
        {"jump.png", 120, 120, 0.2f},
        {"down.png", 120, 120, 0.2f},
        {"replay.png", 120, 120, 0.25f},
        {"forward.png", 130, 130, 0.05f},
        {"blacklayer.png", 1280, 720, 0},
        {"Splash-screen.png", 1280, 720, 0},
        {"homebg.png", 1280, 720, 0},
        {"resultbg.png", 1280, 720, 0},
    };
    for (const PictureRule& r : rules) {
        auto t = TextureCache::instance().get(r.name);
        if (r.width > 0) {
            EXPECT_NEAR(t->width(), r.width, r.width * r.tolerance) << r.name;
        }
        if (r.height > 0) {
            EXPECT_NEAR(t->height(), r.height, r.height * r.tolerance) << r.name;
        }
    }
    for (int i = 1; i <= 9; ++i) {
        auto bg = TextureCache::instance().get(numbered("bg%d.png", i));
        EXPECT_EQ(bg->size(), Size(1280, 720)) << i;
    }
    // The hero's pictures: about 96 wide and at most 140 tall (a head bump puts the feet 141
    // below a platform); ducked, low enough to pass under a bird at ground + 100.
    std::vector<std::string> hero = {"hero.png", "JumpFrame.png"};
    // Adds taptotouch/11.png to 17.png, then death/2.png to 5.png: with the two above, 13 pictures
    // under one size rule.
    for (int i = 11; i <= 17; ++i) hero.push_back(numbered("taptotouch/%d.png", i));
    for (int i = 2; i <= 5; ++i) hero.push_back(numbered("death/%d.png", i));
    for (const std::string& name : hero) {
        auto t = TextureCache::instance().get(name);
        // The 16 is in pixels, not a fraction as in the table: widths from 80 to 112 pass.
        EXPECT_NEAR(t->width(), 96, 16) << name;
        EXPECT_LE(t->height(), 140) << name;
    }
    // The table already holds this height to 68 to 92. The check here states the limit play
    // depends on, so it still guards the duck if the tolerance there is loosened.
    EXPECT_LT(TextureCache::instance().get("hero_down.png")->height(), 100);
    // The wake marker meets enemies at every height; the pedal picture stays inside its area.
    auto marker = TextureCache::instance().get("1.png");
    EXPECT_LE(marker->width(), 32);
    EXPECT_GE(marker->height(), 720);
    auto pedal = TextureCache::instance().get("forward.png");
    // With the left edge at 1100, at most 130 of width fits. The table alone would let 136
    // through, so this is the tighter rule.
    EXPECT_LE(1100 + pedal->width(), 1230);
    // 68 is the picture's middle, so only half its height counts: 130 tall reaches 68 + 65 = 133.
    EXPECT_LE(68 + pedal->height() / 2, 200);
    auto help = TextureCache::instance().get("Help_popup.png");
    EXPECT_GE(help->width(), 900);
    EXPECT_GE(help->height(), 560);
    // No size is fixed for these; a width above 0 shows that the picture loaded.
    for (const char* name : {"touch.png",     "glow.png",
                             "glow_down.png", "milesbar.png",
                             "gifts_bar.png", "bridge.png",
                             "popup.png",     "glow1.png",
                             "glow2.png",     "load.png",
                             "play.png",      "Leaderboard_Button.png",
                             "share.png",     "Achievement_Button.png",
                             "on.png",        "off.png",
                             "help.png",      "cross_button.png",
                             "refresh.png",   "home.png",
                             "rate.png"})
        EXPECT_GT(TextureCache::instance().get(name)->width(), 0) << name;
}

TEST_F(AssetsTest, SheetsHoldEveryFrameTheGameAnimates) {
    struct Sheet {
        const char* plist;
        int first, last;
        // Each side may be 20 percent off: a width of 96 accepts 76.8 to 115.2. For walk.plist the
        // separate limit of 140 cuts the height's range of 108.8 to 163.2 short.
        float width, height;  // about
    };
    const Sheet sheets[] = {{"walk.plist", 1, 6, 96, 136},
                            {"rabbit.plist", 41, 46, 105, 90},
                            {"fires.plist", 21, 29, 64, 80},
                            {"bird.plist", 31, 35, 80, 70}};
    for (const Sheet& s : sheets) {
        // Cuts the six characters of ".plist" and adds the picture's ending: "walk.plist" gives
        // "walk.png".
        std::string texture = std::string(s.plist).substr(0, std::string(s.plist).size() - 6) + ".png";
        SpriteFrameCache::instance().addSpriteFramesWithFile(s.plist, texture);
        for (int i = s.first; i <= s.last; ++i) {
            // Frames are looked up by number alone in a cache shared by the sheets, so the number
            // ranges in the table must not overlap.
            SpriteFramePtr f = SpriteFrameCache::instance().getSpriteFrameByName(std::to_string(i) + ".png");
            // An assertion, because the checks below dereference the frame.
            ASSERT_NE(f, nullptr) << s.plist << " frame " << i;
            EXPECT_NEAR(f->originalSize.width, s.width, s.width * 0.2f) << s.plist << " " << i;
            EXPECT_NEAR(f->originalSize.height, s.height, s.height * 0.2f) << s.plist << " " << i;
            EXPECT_LE(f->originalSize.height, 140) << s.plist;
        }
    }
}

TEST_F(AssetsTest, ChunkMapsHaveTheTenGroupsWithObjectsNamedOneToN) {
    const char* groups[] = {"rabbits", "fire",  "coins",      "collisionlayer", "birds",
                            "spikes",  "upper", "sticklayer", "jumptrue",       "firestick"};
    // The width of 38400 asked of each map is 30 times 1280, the width of a background picture.
    for (int chunk = 1; chunk <= 4; ++chunk) {
        TMXTiledMap* map = TMXTiledMap::create(numbered("platform%d.tmx", chunk));
        EXPECT_GE(map->getContentSize().width, 38400) << chunk;
        for (const char* g : groups) {
            TMXObjectGroup* group = map->getObjectGroup(g);
            // A missing group ends the whole test here, since the next line dereferences it; the
            // maps after it are then not checked.
            ASSERT_NE(group, nullptr) << chunk << " " << g;
            const size_t n = group->getObjects().size();
            // The names must run from 1 without a gap, in any order: three objects named 1, 2 and
            // 4 fail at "3". An empty group passes, as there is nothing to look up.
            for (size_t i = 1; i <= n; ++i)
                EXPECT_FALSE(group->getObject(std::to_string(i)).asValueMap().empty()) << chunk << g << i;
        }
        // Ground where a run starts and where the water joins.
        bool starts = false, ends = false;
        // The two flags gather over the whole group, so the order of the objects does not matter
        // and one object may satisfy both.
        for (const Value& v : map->getObjectGroup("collisionlayer")->getObjects()) {
            const ValueMap& o = v.asValueMap();
            int x = o.at("x").asInt(), y = o.at("y").asInt(), w = o.at("width").asInt();
            starts = starts || (x == 0 && y == 128);
            // The right edge must land exactly on 38400: x 38000 with width 400 counts, width 401
            // does not. Both ends need the same y of 128, so the ground stays level from one map
            // to the next.
            ends = ends || (x + w == 38400 && y == 128);
        }
        EXPECT_TRUE(starts) << chunk;
        EXPECT_TRUE(ends) << chunk;
    }
}

TEST_F(AssetsTest, ParticleAndFontsLoad) {
    ParticleSystemQuad* sparkle = ParticleSystemQuad::create("particle.plist");
    ASSERT_NE(sparkle, nullptr);
    for (const char* font : {"MidCaseBlackLine.ttf", "arial.ttf"}) {
        Label* label = Label::createWithTTF("1234", font, 30);
        // Four digits at size 30 must measure wider than 30, which a label without glyphs would
        // not.
        EXPECT_GT(label->getContentSize().width, 30) << font;
    }
}

// SDL's audio device, even the dummy one, runs a thread of its own: not in a build without
// threads (the web build), whose sounds the page's Web Audio plays.
#if !defined(KAVAROO_NO_THREADS)
TEST_F(AssetsTest, SoundsLoad) {
    // Must be set before the audio subsystem starts, which is when SDL picks its driver. The dummy
    // driver needs no sound hardware, and the 1 overwrites a value already in the environment.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    Mix_Init(MIX_INIT_MP3);
    Mix_Music* theme = Mix_LoadMUS(Assets::resolve("sound/Jungle_theme.mp3").c_str());
    EXPECT_NE(theme, nullptr) << Mix_GetError();
    // A failed EXPECT does not stop the test, so null is kept away from the calls below while the
    // effects still get checked.
    if (theme) {
        // The bar check below shifts by 1 s so that errors on both sides of a whole bar stay close
        // together: 63.99999 and 64.00001 give about 0.99999 and 1.00001, where a plain remainder
        // would give nearly 2 and nearly 0.
        double seconds = Mix_MusicDuration(theme);
        EXPECT_GE(seconds, 30);
        EXPECT_LE(seconds, 120);
        // The decoder takes the encoder's delay and padding off: the loop is whole bars of
        // 2 s (120 beats a minute) to the sample, with no gap at the seam.
        EXPECT_NEAR(std::fmod(seconds + 1.0, 2.0), 1.0, 1.0 / 44100) << seconds;
        Mix_FreeMusic(theme);
    }
    for (const char* effect :
         {"sound/jumponrabbit.mp3", "sound/berry_collect.mp3", "sound/fall.mp3", "sound/button_sound.mp3"}) {
        // Loading converts the sound to the opened device's format, so Mix_OpenAudio must come
        // first.
        Mix_Chunk* chunk = Mix_LoadWAV(Assets::resolve(effect).c_str());
        EXPECT_NE(chunk, nullptr) << effect << ": " << Mix_GetError();
        if (chunk) Mix_FreeChunk(chunk);
    }
    // The music and chunks are freed by now; they must not outlive the mixer.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#endif
