// Screenshots of a small known scene, drawn headless by the software renderer the way the
// program draws its --screenshot pictures: each kind of node shows its colours where it
// stands, a fade at its midpoint is black, and nothing lands outside the visible area.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/software_canvas.h"
#include "engine/sprite.h"
#include "engine/tmx_map.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using engine::Color4B;

// The colour of the sprite that SetUp lays behind each scene. A pixel that still has it shows that
// nothing else was drawn there, which is how the tests check for empty places.
constexpr Color4B kGround{30, 60, 90, 255};

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha is left out. The ground against black gives 30 + 60 + 90 = 180, so the small limits
// used below cannot mistake one for the other.
int distance(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The picture pixel of a design point (y up) in a 1280 x 720 screenshot.
Color4B at(const engine::Image& img, float x, float y) {
    // Picture rows run downwards from 0, so design y 500 is row 219. Both coordinates are
    // truncated, and y must stay below 720 or the row becomes negative.
    return img.pixel(static_cast<int>(x), 719 - static_cast<int>(y));
}

// Each test gets a fresh fixture, and with it a new temporary folder, scene and driver. A test
// adds its nodes to the scene, lets the driver run frames, and only then takes a picture and reads
// pixels from it.
class SceneScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // An assets folder of the test's own: two solid tiles in a 4 x 2 map, and the font and
        // the particle system of the game's assets.
        fs::path root = dir.path() / "assets";
        fs::create_directories(root);
        for (const char* file : {"arial.ttf", "particle.plist", "spark.png"})
            fs::copy_file(fs::path(KAVAROO_ASSETS_DIR) / file, root / file);
        engine::Image tiles(64, 32, Color4B{255, 0, 0, 255});
        // The left tile stays red and the right one turns blue. With firstgid 1 in the map below,
        // cell value 1 is red, 2 is blue and 0 is an empty cell.
        for (int y = 0; y < 32; ++y)
            for (int x = 32; x < 64; ++x) tiles.setPixel(x, y, {0, 0, 255, 255});
        tiles.savePng((root / "two_tiles.png").string());
        desktoptest::writeFile(root / "small.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="2" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" name="two" tilewidth="32" tileheight="32" tilecount="2" columns="2">
  <image source="two_tiles.png" width="64" height="32"/>
 </tileset>
 <layer id="1" name="ground" width="4" height="2">
  <data encoding="csv">
1,2,0,1,
2,2,1,0
</data>
 </layer>
</map>
)");
        engine::Assets::setRoot(root.string());
        engine::Director::getInstance()->reset();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // No ground.png is among the copied files, so the picture has to be in the cache under
        // that name before the sprite asks for it.
        engine::TextureCache::instance().add("ground.png", engine::Image(1280, 720, kGround));
        auto* ground = engine::Sprite::create("ground.png");
        // With the anchor in its lower left corner the picture covers the design area from the
        // origin. Order -10 keeps it behind what the tests add later.
        ground->setAnchorPoint({0, 0});
        scene->addChild(ground, -10);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        // The asset root is shared by the whole process and the temporary folder belongs to this
        // fixture, so later tests need the root pointed back at the game's assets.
        engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
    engine::Image shot() { return engine::renderScreenshot(*engine::Director::getInstance()); }

    desktoptest::TempDir dir;
    engine::Scene* scene = nullptr;
    engine::HeadlessDriver driver;
};

// The plain bar covers x 160 to 240 and y 490 to 510, the turned one x 590 to 610 and y 460 to
// 540.
TEST_F(SceneScreenshot, SpritesAndTurnedSpritesShowWhereTheyStand) {
    engine::TextureCache::instance().add("green_bar.png", engine::Image(80, 20, Color4B{0, 200, 0, 255}));
    auto* plain = engine::Sprite::create("green_bar.png");
    plain->setPosition(200, 500);
    scene->addChild(plain);
    auto* turned = engine::Sprite::create("green_bar.png");
    turned->setPosition(600, 500);
    turned->setRotation(90);  // stands upright
    scene->addChild(turned);
    driver.runFrames(1);
    engine::Image img = shot();
    struct Point {
        float x, y;
        Color4B want;
    };
    // The green points lie about five units inside the ends of a bar and the ground points ten or
    // more outside it. (600, 535) is green and (635, 500) is ground only if the second bar was
    // really turned. A solid bar looks the same turned either way, so the direction is not tested.
    const Point points[] = {
        {200, 500, {0, 200, 0, 255}}, {165, 505, {0, 200, 0, 255}}, {235, 495, {0, 200, 0, 255}},
        {200, 520, kGround},          {250, 500, kGround},          {600, 535, {0, 200, 0, 255}},
        {600, 465, {0, 200, 0, 255}}, {635, 500, kGround},          {600, 550, kGround},
    };
    for (const Point& p : points) EXPECT_LE(distance(at(img, p.x, p.y), p.want), 6) << p.x << "," << p.y;
}

TEST_F(SceneScreenshot, LabelShowsItsColourInsideItsBox) {
    auto* label = engine::Label::createWithTTF("HHHH", "arial.ttf", 64);
    label->setTextColor({255, 40, 40, 255});
    label->setPosition(640, 360);
    scene->addChild(label);
    driver.runFrames(1);
    engine::Image img = shot();
    const engine::Rect box = label->getBoundingBox();
    int red = 0, strayOutside = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const Color4B c = img.pixel(x, y);
            const bool isRed = c.r > 200 && c.g < 90 && c.b < 90;
            // The pixel's centre in design units, y up: row 0 is at 719.5 and row 719 at 0.5. The
            // box is in the same units because the label is a direct child of the scene.
            const float dx = x + 0.5f, dy = 719.5f - y;
            const bool inside = dx >= box.getMinX() - 1 && dx <= box.getMaxX() + 1 && dy >= box.getMinY() - 1 &&
                                dy <= box.getMaxY() + 1;
            if (isRed && inside) ++red;
            // Any colour off the ground counts here, not just red, so a faint glyph edge outside
            // the box is caught too.
            if (!inside && distance(c, kGround) > 6) ++strayOutside;
        }
    EXPECT_GT(red, 400) << "four capital letters of 64 units are mostly solid strokes";
    EXPECT_EQ(strayOutside, 0);
}

TEST_F(SceneScreenshot, TileLayerShowsEachTileInItsCell) {
    auto* map = engine::TMXTiledMap::create("small.tmx");
    map->setPosition(100, 100);
    scene->addChild(map);
    driver.runFrames(1);
    engine::Image img = shot();
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Rows of the file run from the top: the first row is the upper one (y 132..164).
    struct Cell {
        int column, row;  // row 0 at the top
        Color4B want;
    };
    // The same cells as in the map's data, with 0 written as the ground showing through.
    const Cell cells[] = {{0, 0, red},  {1, 0, blue}, {2, 0, kGround}, {3, 0, red},
                          {0, 1, blue}, {1, 1, blue}, {2, 1, red},     {3, 1, kGround}};
    for (const Cell& c : cells) {
        // The centre of the cell. The file's row 0 is the upper one, so it is flipped: column 2,
        // row 1 is sampled at (180, 116) and column 2, row 0 at (180, 148).
        const float x = 100 + c.column * 32 + 16, y = 100 + (1 - c.row) * 32 + 16;
        EXPECT_LE(distance(at(img, x, y), c.want), 6) << "cell " << c.column << "," << c.row;
    }
    // Two units left of a blue cell, then two units above a red one: the tiles must not spill past
    // the map's edges.
    EXPECT_LE(distance(at(img, 100 - 2, 116), kGround), 6);
    EXPECT_LE(distance(at(img, 116, 100 + 64 + 2), kGround), 6);
}

TEST_F(SceneScreenshot, ParticlesGlowWarmAroundTheirEmitter) {
    engine::setRandomSeed(5);  // the same particles whichever tests ran before
    auto* sparks = engine::ParticleSystemQuad::create("particle.plist");
    sparks->setPosition(900, 300);
    scene->addChild(sparks);
    // The ground is black here, so the added light is the particles' own colour.
    scene->getChildren().front()->setVisible(false);
    driver.runFrames(30);
    engine::Image img = shot();
    // The search keeps the pixel with the largest channel sum in an 81 x 81 square around the
    // emitter, so the test does not depend on where a single particle flies.
    Color4B brightest{0, 0, 0, 255};
    for (int y = 300 - 40; y <= 300 + 40; ++y)
        for (int x = 900 - 40; x <= 900 + 40; ++x) {
            const Color4B c = at(img, static_cast<float>(x), static_cast<float>(y));
            if (c.r + c.g + c.b > brightest.r + brightest.g + brightest.b) brightest = c;
        }
    EXPECT_GT(brightest.r, 100);
    EXPECT_GE(brightest.r, brightest.g) << "a warm yellow: red, then green, then little blue";
    EXPECT_GT(brightest.g, brightest.b);
    EXPECT_LE(distance(at(img, 200, 600), {0, 0, 0, 255}), 3) << "nothing far from the emitter";
}

TEST_F(SceneScreenshot, FadeIsBlackAtItsMidpoint) {
    engine::TextureCache::instance().add("white.png", engine::Image(200, 200, Color4B{255, 255, 255, 255}));
    auto* square = engine::Sprite::create("white.png");
    square->setPosition(640, 360);
    scene->addChild(square);
    driver.runFrames(1);
    // White before the change proves that the black found later comes from the fade.
    EXPECT_LE(distance(at(shot(), 640, 360), {255, 255, 255, 255}), 3);
    engine::Director::getInstance()->replaceScene(engine::Scene::create(), 1.0);
    driver.runFrames(29);  // 29 of the 60 frames: the outgoing scene is nearly gone
    // One second is 60 frames and the first 30 darken the old scene. After 29 of them 1/30 of the
    // white is left, about 8.5 a channel or 26 in all, just under the limit of 30.
    EXPECT_LE(distance(at(shot(), 640, 360), {0, 0, 0, 255}), 30);
    driver.runFrames(1);  // the midpoint
    engine::Image mid = shot();
    // The centre and two opposite corners, since the fade has to cover the whole picture and not
    // just the square.
    for (const auto& p : {engine::Vec2{640, 360}, engine::Vec2{10, 10}, engine::Vec2{1270, 710}})
        EXPECT_LE(distance(at(mid, p.x, p.y), {0, 0, 0, 255}), 3) << p.x << "," << p.y;
}

TEST_F(SceneScreenshot, NothingIsDrawnOutsideTheVisibleArea) {
    engine::TextureCache::instance().add("yellow.png", engine::Image(100, 100, Color4B{250, 220, 0, 255}));
    auto* across = engine::Sprite::create("yellow.png");
    across->setPosition(1260, 360);  // half past the right edge
    scene->addChild(across);
    auto* outside = engine::Sprite::create("yellow.png");
    outside->setPosition(640, 900);  // wholly above the design area
    scene->addChild(outside);
    driver.runFrames(1);
    // The part of the design area a wide window shows (cover and crop): y 90..630.
    engine::SoftwareCanvas canvas(1280, 540, engine::Rect(0, 90, 1280, 540));
    canvas.beginFrame({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(canvas);
    canvas.endFrame();
    const engine::Image& img = canvas.image();
    // Row 270 is the middle of the 540 rows, about design y 360, and so crosses the sprite, which
    // starts at x 1210. The next check, at x 1200, is just left of it.
    EXPECT_LE(distance(img.pixel(1279, 270), {250, 220, 0, 255}), 3) << "the visible half at the edge";
    EXPECT_LE(distance(img.pixel(1200, 270), kGround), 3);
    // The top row, below the sprite that spans x 590 to 690 but starts at y 850. A quad squeezed
    // onto the canvas edge instead of cut away would show here.
    for (int x = 560; x < 720; x += 8) EXPECT_LE(distance(img.pixel(x, 0), kGround), 3) << x;
}

}  // namespace
