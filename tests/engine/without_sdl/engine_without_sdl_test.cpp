// The engine built without its SDL backends: scenes run and draw, PNG pictures load, and what
// only a backend can do (TIFF, JPEG and BMP pictures, fonts) is an error that says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine/backends.h"
#include "engine/label.h"
#include "engine/software_canvas.h"
#include "engine_fixture.h"
#include "temp_dir.h"

using namespace engine;

namespace {

using ::testing::HasSubstr;
using ::testing::Optional;

// Exercises the engine in a build with no picture decoder and no font renderer. One test moves a
// sprite with an action, draws the scene in software and carries the picture through a PNG file
// and back. The other asks for a BMP picture and a TTF label and expects an asset error that names
// the file and the missing part.
class WithoutSdlTest : public enginetest::EngineTest {};

}  // namespace

TEST_F(WithoutSdlTest, ScenesRunAndDrawAndPngPicturesLoad) {
    EXPECT_EQ(pictureDecoder(), nullptr);
    EXPECT_FALSE(hasFontRenderer());

    Sprite* box = sprite(20, 20);
    box->setColor({255, 0, 0});
    box->setPosition(100, 100);
    scene->addChild(box);
    box->runAction(MoveBy::create(0.5, {300, 0}));
    frames(31);  // started in frame 1, 30 frames of 1/60 s
    EXPECT_EQ(box->getPosition(), Vec2(400, 100));

    SoftwareCanvas canvas;
    Director::getInstance()->drawScene(canvas);
    // Positions count y from the bottom and picture rows count from the top, so y 100 on the
    // 720-high canvas is row 620. The next check, 300 to the left of a box only 20 wide, must find
    // the black background.
    EXPECT_EQ(canvas.image().pixel(400, 720 - 100), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(canvas.image().pixel(100, 720 - 100), (Color4B{0, 0, 0, 255}));

    const testsupport::TempDir dir("without-sdl");
    const std::string path = (dir.path() / "shot.png").string();
    canvas.image().savePng(path);
    const Image back = Image::loadFile(path);
    EXPECT_EQ(back.pixel(400, 720 - 100), (Color4B{255, 0, 0, 255}));
}

TEST_F(WithoutSdlTest, WhatNeedsABackendIsAnErrorThatSaysSo) {
    const std::vector<unsigned char> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                            0,   0,   0, 2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
    EXPECT_THAT(enginetest::assetErrorOf([&] { Image::decode(bmp, "two.bmp"); }),
                Optional(HasSubstr("two.bmp: BMP pictures need a decoder")));

    const std::string saved = Assets::root();
    Assets::setRoot(std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures");
    const std::optional<std::string> e =
        enginetest::assetErrorOf([] { Label::createWithTTF("Miles", "fonts/DejaVuSans.ttf", 32); });
    // The root is static and shared, so it is put back before the check, which needs only the
    // result kept in e.
    Assets::setRoot(saved);
    EXPECT_THAT(e, Optional(HasSubstr("fonts/DejaVuSans.ttf: no font renderer")));
}
