/*
 * Drives particle systems from their property lists through emission and motion to the quads they
 * draw, with a fixed random seed and steps of 1/60 s. Systems come either from a list file, whose
 * settings are remembered until the texture cache is cleared, or from a dictionary built in the
 * test. Those that have to move are added to the scene and advanced with frames. Bad lists must
 * throw an AssetError that names file and reason, whereas a missing texture file just leads to a
 * plain round particle.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/assets.h"
#include "engine/plist.h"
#include "engine/random.h"
#include "engine/software_canvas.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";
// These lists lie outside the fixtures and may be absent; the test that needs them then skips
// itself.
const std::string kTestdata = std::string(KAVAROO_TESTDATA_DIR) + "/particles";

// Besides setting and restoring the shared asset root, each test starts from the same seed, so its
// random numbers do not depend on which tests ran before it.
class ParticlesTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = Assets::root();
        Assets::setRoot(kFixtures + "/particles");
        setRandomSeed(7);
    }
    void TearDown() override {
        Assets::setRoot(savedRoot_);
        EngineTest::TearDown();
    }
    // A dictionary of numbers, as a list would hold them.
    static ValueMap dict(std::initializer_list<std::pair<const char*, double>> entries) {
        ValueMap m;
        // Numbers go in as doubles, even counts and choices such as emitterType, so the reader has
        // to take a double where it wants a whole number. A repeated key keeps its last value.
        for (const auto& [k, v] : entries) m[k] = Value(v);
        return m;
    }
    std::string savedRoot_;
};

TEST_F(ParticlesTest, ListKeysBecomeTheConfiguration) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
    const ParticleConfig& c = ps->config();
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    EXPECT_EQ(c.maxParticles, 10);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 10.0f);  // maxParticles / lifespan
    EXPECT_EQ(c.sourcePosition, Vec2(100, 50));
    EXPECT_EQ(c.blend, BlendFunc::ADDITIVE);
    // With -1 a particle keeps its start size: the gravity test below still finds 8 on an aged
    // particle of this list.
    EXPECT_EQ(c.endSize, -1);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->name(), "spark.png");
}

// The game makes the same effect at every pickup: the list is read once and each system gets
// its own copy of the settings, until the texture cache is cleared (as for pictures, a file
// changed on disk is read again only then); another assets folder is another list.
TEST_F(ParticlesTest, AListIsReadOnceUntilTheTextureCacheIsCleared) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kavaroo-particles-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(kFixtures + "/particles/spark.png", dir / "spark.png");
    std::ifstream in(kFixtures + "/particles/burst.plist");
    // The stream buffer iterator copies the file byte for byte, with the white space that
    // formatted reading would skip.
    const std::string burst((std::istreambuf_iterator<char>(in)), {});
    // The pattern has to match the fixture to the letter, since regex_replace returns the text
    // unchanged when it finds nothing. The temporary stream closes at the end of the statement, so
    // the file is complete before a system is made from it.
    auto writeList = [&](int maxParticles) {
        std::ofstream(dir / "burst.plist")
            << std::regex_replace(burst, std::regex("<key>maxParticles</key><integer>10</integer>"),
                                  "<key>maxParticles</key><integer>" + std::to_string(maxParticles) + "</integer>");
    };
    writeList(10);
    Assets::setRoot(dir.string());

    ParticleSystemQuad* first = ParticleSystemQuad::create("burst.plist");
    first->setSourcePosition({1, 2});  // a system's own settings are its own
    ParticleSystemQuad* second = ParticleSystemQuad::create("burst.plist");
    EXPECT_NE(first, second);
    EXPECT_EQ(second->config().sourcePosition, Vec2(100, 50));
    // The settings are copies, but the texture is one object shared through the cache.
    EXPECT_EQ(second->getTexture(), first->getTexture());

    writeList(1234);
    EXPECT_EQ(ParticleSystemQuad::create("burst.plist")->config().maxParticles, 10) << "read once";

    TextureCache::instance().clear();
    ParticleSystemQuad* afterClear = ParticleSystemQuad::create("burst.plist");
    EXPECT_EQ(afterClear->config().maxParticles, 1234) << "read again after the clear";
    EXPECT_EQ(afterClear->getTexture(), TextureCache::instance().find("spark.png").get());
    // The older system keeps the texture it was made with; clearing the cache does not swap it.
    EXPECT_NE(afterClear->getTexture(), first->getTexture());

    Assets::setRoot(kFixtures + "/particles");  // the same name in another folder
    EXPECT_EQ(ParticleSystemQuad::create("burst.plist")->config().maxParticles, 10);

    Assets::setRoot(dir.string());
    fs::remove(dir / "burst.plist");
    // Without this clear the remembered list would still be served and the missing file would go
    // unnoticed.
    TextureCache::instance().clear();
    EXPECT_THROW(ParticleSystemQuad::create("burst.plist"), AssetError);
    fs::remove_all(dir);
}

TEST_F(ParticlesTest, APreloadedListHasItsTextureLoadedAndABadOneFailsAtOnce) {
    // Emptied first, so that the texture found below must have been put there by the preload.
    TextureCache::instance().clear();
    ParticleSystemQuad::preload("burst.plist");
    auto texture = TextureCache::instance().find("spark.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ParticleSystemQuad::create("burst.plist")->getTexture(), texture.get());
    EXPECT_THROW(ParticleSystemQuad::preload("missing.plist"), AssetError);
}

TEST_F(ParticlesTest, BlendNumbersMapToFactors) {
    // These are OpenGL's own constants: 0 and 1 stand for themselves, and 768 to 775 run from
    // GL_SRC_COLOR to GL_ONE_MINUS_DST_COLOR, each factor followed by its complement.
    const std::pair<int, BlendFactor> cases[] = {
        {0, BlendFactor::Zero},       {1, BlendFactor::One},
        {768, BlendFactor::SrcColor}, {769, BlendFactor::OneMinusSrcColor},
        {770, BlendFactor::SrcAlpha}, {771, BlendFactor::OneMinusSrcAlpha},
        {772, BlendFactor::DstAlpha}, {773, BlendFactor::OneMinusDstAlpha},
        {774, BlendFactor::DstColor}, {775, BlendFactor::OneMinusDstColor},
    };
    for (const auto& [gl, factor] : cases) EXPECT_EQ(blendFactorFromGL(gl, "x.plist"), factor) << gl;
    // The first number past that run, GL_SRC_ALPHA_SATURATE in OpenGL, has no counterpart here and
    // is refused.
    EXPECT_THROW(blendFactorFromGL(776, "x.plist"), AssetError);
}

TEST_F(ParticlesTest, GravityParticlesMoveAlongTheirAngleAndFade) {
    // No variance: every particle leaves straight up at 60 units/s, alpha 1 -> 0 over 1 s.
    ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
    scene->addChild(ps);
    frames(1);  // the per-frame callback asked for on entering runs from the next frame
    EXPECT_EQ(ps->getParticleCount(), 0u);
    frames(7);  // 7 steps of 1/60 s at 10 per second: the first emission after 0.1 s
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // That makes 37 steps, about 0.62 s: emission has ended at 0.5 s, but with a life of 1 s no
    // particle has died, and the first is about half a second old.
    frames(30);
    ASSERT_GE(ps->getParticleCount(), 1u);
    const auto& parts = ps->particles();
    // The oldest particle: up only, and its speed times its age.
    const auto* oldest = &parts[0];
    // Every particle lives equally long, so the least time left marks the oldest, whatever its
    // place in the list.
    for (const auto& p : parts) {
        if (p.timeToLive < oldest->timeToLive) oldest = &p;
    }
    float age = 1.0f - oldest->timeToLive;
    EXPECT_NEAR(oldest->pos.x, 0, 1e-3);
    // At an age of 0.5 s the height should be 30. One step moves a particle by 60 / 60 = 1 unit,
    // so the tolerance of 0.6 still catches an error of a whole frame.
    EXPECT_NEAR(oldest->pos.y, 60 * age, 0.6f);
    EXPECT_NEAR(oldest->color[3], 1 - age, 0.02f);
    EXPECT_FLOAT_EQ(oldest->size, 8);
}

TEST_F(ParticlesTest, AFiniteSystemStopsEmittingAndRemovesItselfAfterItsLastParticle) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
    scene->addChild(ps);
    frames(40);  // past the 0.5 s duration
    EXPECT_FALSE(ps->isActive());
    size_t left = ps->getParticleCount();
    // At 10 per second, particles appear at 0.1, 0.2, 0.3 and 0.4 s; a fifth falls due right at
    // the end of the 0.5 s, where rounding decides whether it still comes.
    EXPECT_GE(left, 4u);
    EXPECT_LE(left, 5u);
    // A system that has stopped emitting stays in the scene as long as it has particles to show.
    EXPECT_EQ(ps->getParent(), scene);
    frames(60);  // every particle lives 1 s
    // After 99 steps, 1.65 s, even a particle born at 0.5 s is dead. The scene is asked and not
    // the system, which may be gone once it has left its parent.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticlesTest, AnEndlessSystemKeepsItsParticleCountAtMost) {
    // 20 particles with a life of 0.5 s make a rate of 40 per second; a duration of -1 means that
    // emission never ends.
    ValueMap d = dict(
        {{"maxParticles", 20}, {"particleLifespan", 0.5}, {"duration", -1}, {"speed", 10}, {"angleVariance", 180}});
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithDictionary(d, "inline.plist");
    scene->addChild(ps);
    for (int i = 0; i < 10; ++i) {
        frames(30);
        EXPECT_LE(ps->getParticleCount(), 20u);
    }
    // Particles die and are replaced all the time, so the count may be a little under the cap at
    // the moment it is read.
    EXPECT_GE(ps->getParticleCount(), 18u);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParent(), scene);
}

TEST_F(ParticlesTest, RadialParticlesTurnFromTheStartRadiusToTheEndRadius) {
    // Emitter type 1 is the radial mode: a particle starts at maxRadius and reaches minRadius at
    // the end of its life while it turns by rotatePerSecond, in degrees.
    ValueMap d = dict({{"emitterType", 1},
                       {"maxParticles", 1},
                       {"particleLifespan", 1},
                       {"duration", -1},
                       {"maxRadius", 100},
                       {"minRadius", 0},
                       {"rotatePerSecond", 90},
                       {"angle", 0}});
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithDictionary(d, "inline.plist");
    scene->addChild(ps);
    // At one particle a second, the first appears once a second of emission has gathered.
    frames(62);
    // An assertion that ends the test, because the first particle is read just below.
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const auto& p = ps->particles()[0];
    float age = 1.0f - p.timeToLive;
    // 62 frames are 61 steps, so the particle is hardly born. At an age of 1/60 s, for instance,
    // the radius is 98.3 and the angle 1.5 degrees.
    float radius = 100 * (1 - age);
    float angle = 90 * age * 3.14159265f / 180;
    EXPECT_NEAR(p.pos.x, radius * std::cos(angle), 0.5f);
    EXPECT_NEAR(p.pos.y, radius * std::sin(angle), 0.5f);
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
    auto run = [&](uint64_t seed) {
        // Seeded before the system is made, so that every random number it takes comes from this
        // seed.
        setRandomSeed(seed);
        ParticleSystemQuad* ps = ParticleSystemQuad::createWithDictionary(dict({{"maxParticles", 50},
                                                                                {"particleLifespan", 1},
                                                                                {"speed", 40},
                                                                                {"speedVariance", 30},
                                                                                {"angleVariance", 180}}),
                                                                          "inline.plist");
        scene->addChild(ps);
        frames(30);
        std::vector<float> xs;
        for (const auto& p : ps->particles()) xs.push_back(p.pos.x);
        // A system left in the scene would go on taking random numbers and upset the next run.
        ps->removeFromParent();
        return xs;
    };
    // Floats are compared exactly: the same seed leads to the same calculations in the same order,
    // so no tolerance is needed.
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(ParticlesTest, DrawsOneQuadPerParticleWithTheSystemsBlendAndOpacity) {
    // Keeps what the last drawQuads call was given. The quads are copied because the pointer
    // belongs to the caller and need not stay valid after the call. A second call would overwrite
    // the first, so finding one quad per particle also shows that they were drawn together.
    struct Recorder : Canvas {
        void drawQuads(const Texture* t, const Quad* q, size_t n, BlendFunc b) override {
            texture = t, blend = b;
            quads.assign(q, q + n);
        }
        Rect visibleArea() const override { return {0, 0, 1280, 720}; }
        const Texture* texture = nullptr;
        BlendFunc blend;
        std::vector<Quad> quads;
    } canvas;
    ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
    scene->addChild(ps);
    frames(20);
    ps->setOpacity(128);
    ps->setPosition(10, 20);
    ps->visit(canvas, Affine());
    ASSERT_EQ(canvas.quads.size(), ps->getParticleCount());
    EXPECT_EQ(canvas.blend, BlendFunc::ADDITIVE);
    EXPECT_EQ(canvas.texture, ps->getTexture());
    const auto& p = ps->particles()[0];
    const Quad& q = canvas.quads[0];
    // 8 x 8 around source position + particle position + node position.
    EXPECT_NEAR(q.pos[0].x, 10 + 100 + p.pos.x - 4, 1e-3);
    // The top edge, with 4 as half the size of 8: a particle at height 10 would give 20 + 50 + 10
    // + 4 = 84.
    EXPECT_NEAR(q.pos[3].y, 20 + 50 + p.pos.y + 4, 1e-3);
    // Half of 255, rounded. The opacity of 128 leaves the colour alone; if it were multiplied in,
    // this would be about 64.
    EXPECT_EQ(q.color.g, 128);  // green 0.5 of a white tint
    // The particle's own fade times the opacity of the node: 0.75 at opacity 128 gives 96. The
    // tolerance covers rounding to a byte.
    EXPECT_NEAR(q.color.a, p.color[3] * 128, 1.0);
}

TEST_F(ParticlesTest, MissingNamedTextureFallsBackToARoundParticleAndSaysSo) {
    ValueMap d = dict({{"maxParticles", 1}});
    d["textureFileName"] = Value("nothere.png");
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithDictionary(d, "fallback.plist");
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->name(), "particle:round");
    EXPECT_TRUE(Log::instance().contains(
        "fallback.plist: particle texture 'nothere.png' not found; using a plain round particle"));
    ParticleSystemQuad::createWithDictionary(d, "fallback.plist");
    // This counts every line in the log, so it also requires that nothing else was logged during
    // the test.
    EXPECT_EQ(Log::instance().lines().size(), 1u) << "said once";
}

TEST_F(ParticlesTest, BadListsGiveErrorsNamingFileAndReason) {
    struct Case {
        const char* what;
        ValueMap dict;
        const char* reason;
    };
    // The helper takes numbers alone, so cases that need text start from an empty dictionary and
    // set their key by hand.
    ValueMap textKey = dict({});
    textKey["speed"] = Value("fast");
    // The three embedded textures fail at different steps, as the expected reasons show: one at
    // the base64 text, one when its bytes are unpacked, and one when they are read as a picture.
    ValueMap badData = dict({});
    badData["textureImageData"] = Value("!!!!");
    ValueMap notImage = dict({});
    notImage["textureImageData"] = Value("aGVsbG8gd29ybGQ=");  // "hello world"
    ValueMap badGzip = dict({});
    badGzip["textureImageData"] = Value("H4sIAAAAAAAAA2VyeW9u");
    const Case cases[] = {
        {"blend", dict({{"blendFuncSource", 5}}), "unknown blend function 5"},
        {"emitter type", dict({{"emitterType", 2}}), "unknown emitterType"},
        {"too many particles", dict({{"maxParticles", 1e7}}), "maxParticles out of range"},
        {"text for a number", textKey, "key 'speed' is not a number"},
        {"bad base64", badData, "bad base64"},
        {"not a picture", notImage, "embedded texture"},
        {"bad gzip", badGzip, "gzip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ParticleSystemQuad::createWithDictionary(c.dict, "bad.plist");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const AssetError& e) {
            // Compares just the 9 characters of "bad.plist", so an error may add more to the name,
            // such as which part of the list was at fault.
            EXPECT_EQ(e.file().substr(0, 9), "bad.plist");
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(ParticlesTest, SampleListsLoad) {
    if (!std::filesystem::is_directory(kTestdata)) GTEST_SKIP() << "shared test data not found at " << kTestdata;
    Assets::setRoot(kTestdata);
    struct Case {
        const char* file;
        ParticleConfig::Mode mode;
        BlendFunc blend;
        bool embedded;  // texture from textureImageData; else the round fallback
        int width;
    };
    // The fallback picture is 32 pixels wide, so the rows without an embedded texture all expect
    // that width; the others expect the width of the picture in their list. The blend pairs are
    // source first, then destination.
    const Case cases[] = {
        {"fire.plist", ParticleConfig::Mode::Gravity, {BlendFactor::SrcAlpha, BlendFactor::One}, false, 32},
        {"sun.plist", ParticleConfig::Mode::Gravity, {BlendFactor::SrcAlpha, BlendFactor::DstAlpha}, false, 32},
        {"trippy.plist", ParticleConfig::Mode::Gravity, {BlendFactor::One, BlendFactor::One}, false, 32},
        {"hyperflash.plist", ParticleConfig::Mode::Radial, {BlendFactor::One, BlendFactor::One}, false, 32},
        {"duman-2.plist", ParticleConfig::Mode::Gravity, {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}, true, 193},
        {"ex.plist", ParticleConfig::Mode::Gravity, {BlendFactor::One, BlendFactor::DstAlpha}, true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(c.file);
        EXPECT_EQ(ps->config().mode, c.mode);
        EXPECT_EQ(ps->getBlendFunc(), c.blend);
        // This ends the whole test and not just the case, since the next lines use the texture.
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->name() != "particle:round", c.embedded);
        EXPECT_EQ(ps->getTexture()->width(), c.width);
        // The systems stay in the scene, so all of them run side by side in the frames below.
        scene->addChild(ps);
    }
    frames(30);
    // A system with a finite duration may have removed itself by now, so the count is a lower
    // bound and not the full six.
    EXPECT_GE(scene->getChildrenCount(), 4u) << "the endless ones still run";
}

}  // namespace
