// The texture cache shares its textures with whoever draws them: clearing it never frees the
// pixels of a sprite that is still on screen (under ASan a use-after-free would abort here).

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_fixture.h"
#include "temp_dir.h"

namespace {

using engine::Color4B;
using engine::Image;
using engine::Sprite;
using engine::SpriteFrame;
using engine::TextureCache;

constexpr Color4B kOrange{250, 120, 10, 255};
constexpr Color4B kTeal{10, 160, 150, 255};

class TextureCacheTest : public enginetest::EngineTest {
protected:
    // The colour at the centre of a sprite placed at (100, 100) of a 1280 x 720 picture.
    Color4B drawnCentre(Sprite* s) {
        engine::SoftwareCanvas canvas;
        canvas.beginFrame({0, 0, 0, 255});
        s->visit(canvas, engine::Affine{});
        canvas.endFrame();
        return canvas.image().pixel(100, 720 - 100);
    }
};

TEST_F(TextureCacheTest, SpritesKeepTheirPixelsThroughAClear) {
    struct Case {
        const char* holder;
        Sprite* (*make)(const std::string& picture);
    };
    const Case cases[] = {
        {"picture sprite", [](const std::string& p) { return Sprite::create(p); }},
        {"frame sprite",
         [](const std::string& p) {
             return Sprite::createWithSpriteFrame(SpriteFrame::wholeTexture(TextureCache::instance().get(p), p));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        Sprite* s = c.make(picture("kept.png", 20, 20, kOrange));
        s->setPosition({100, 100});
        TextureCache::instance().clear();
        EXPECT_EQ(TextureCache::instance().find("kept.png"), nullptr);
        EXPECT_EQ(drawnCentre(s), kOrange);

        // The next load is a new texture: new sprites show it, the old one keeps its own.
        picture("kept.png", 20, 20, kTeal);
        Sprite* fresh = c.make("kept.png");
        fresh->setPosition({100, 100});
        EXPECT_EQ(drawnCentre(fresh), kTeal);
        EXPECT_EQ(drawnCentre(s), kOrange);
        TextureCache::instance().clear();
    }
}

// Pictures prefetched for when they are drawn: nothing is decoded until a drawing needs the
// pixels (a sprite that only touches the visible area's edge needs none); the size is there
// at once, the pixels with the first drawing that shows them.
TEST_F(TextureCacheTest, PicturesNeededWhenDrawnAreDecodedByTheFirstDrawingThatShowsThem) {
    testsupport::TempDir folder("when-drawn");
    Image(40, 30, kTeal).savePng((folder.path() / "margin.png").string());
    const std::string savedRoot = engine::Assets::root();
    engine::Assets::setRoot(folder.path().string());
    TextureCache::instance().prefetch({"margin.png"}, 1, TextureCache::Need::WhenDrawn);
    Sprite* s = Sprite::create("margin.png");
    EXPECT_EQ(s->getContentSize(), engine::Size(40, 30));
    const std::shared_ptr<engine::Texture> texture = TextureCache::instance().get("margin.png");
    EXPECT_FALSE(texture->decoded());

    s->setAnchorPoint({1, 0});
    s->setPosition({0, 100});  // wholly left of the picture, its right edge on the left edge
    EXPECT_EQ(drawnCentre(s), (Color4B{0, 0, 0, 255}));
    EXPECT_FALSE(texture->decoded()) << "a sprite that covers no pixel needs no pixels";

    s->setAnchorPoint({0.5f, 0.5f});
    s->setPosition({100, 100});
    EXPECT_EQ(drawnCentre(s), kTeal);
    EXPECT_TRUE(texture->decoded());
    engine::Assets::setRoot(savedRoot);
}

}  // namespace

namespace {

// A texture whose pixels are still on their way: its size is known at once, the pixels come
// with the first image(), and a decoder's failure (or pixels of another size than promised)
// is the AssetError of every later image() too, never an empty picture of that size.
TEST(TextureStillDecoding, SizeAtOncePixelsWhenFirstNeededErrorsEveryTime) {
    std::promise<Image> pixels;
    engine::Texture texture("later.png", 20, 10, pixels.get_future());
    EXPECT_EQ(texture.width(), 20);
    EXPECT_EQ(texture.height(), 10);
    EXPECT_FALSE(texture.decoded());
    pixels.set_value(Image(20, 10, kTeal));
    EXPECT_TRUE(texture.decoded());
    EXPECT_EQ(texture.image().pixel(19, 9), kTeal);

    struct Case {
        const char* name;
        std::function<void(std::promise<Image>&)> deliver;
        const char* error;
    };
    const Case cases[] = {
        {"the decoder failed",
         [](std::promise<Image>& p) {
             p.set_exception(std::make_exception_ptr(engine::AssetError("broken.png", "not a picture: bad data")));
         },
         "broken.png: not a picture"},
        {"pixels of another size", [](std::promise<Image>& p) { p.set_value(Image(4, 4, kTeal)); },
         "broken.png: picture has another size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<Image> broken;
        engine::Texture texture("broken.png", 20, 10, broken.get_future());
        c.deliver(broken);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                texture.image();
                ADD_FAILURE() << "no error";
            } catch (const engine::AssetError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        }
        EXPECT_FALSE(texture.decoded());
    }
}

}  // namespace
