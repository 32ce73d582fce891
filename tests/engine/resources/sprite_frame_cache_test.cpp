/*
 * Loads sprite sheets from property lists through the shared SpriteFrameCache and follows them to
 * the screen: frame data, drawn pixels and frame animations. One table of expected frames feeds
 * two tests, the first comparing the stored fields and the second each pixel a sprite draws. The
 * cache and the assets root are global state, so SpriteSheetTest empties the cache before and
 * after a test and puts the root back. BadSheetTest builds on it with a temporary folder as root,
 * where broken sheets must give an AssetError and leave no frame behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/actions.h"
#include "engine/animate.h"
#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "engine/sprite.h"
#include "engine_fixture.h"
#include "temp_dir.h"

using namespace engine;

namespace {

const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";

class SpriteSheetTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = Assets::root();
        Assets::setRoot(kFixtures);
        // A sheet still loaded from an earlier test would not be read again, so the frames under
        // test might not come from this root.
        SpriteFrameCache::instance().clear();
    }
    void TearDown() override {
        SpriteFrameCache::instance().clear();
        Assets::setRoot(savedRoot_);
        EngineTest::TearDown();
    }
    std::string savedRoot_;
};

// The size in rect is that of the upright picture, also for a turned frame, which takes up width
// and height swapped on the sheet: f2_rotated.png with {8, 0, 5, 3} covers x 8 to 10 and y 0 to 4.
// The offset leads from the centre of the original picture to the centre of the trimmed one, with
// y pointing up.
struct FrameCase {
    const char* sheet;
    const char* frame;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

// The same four pictures written in each format (formats 0 and 1 cannot store turned frames).
const FrameCase kFrames[] = {
    {"sheets/sheet_f0.plist", "f0_plain.png", {0, 0, 4, 3}, false, {0, 0}, {4, 3}},
    {"sheets/sheet_f0.plist", "f0_trimmed.png", {4, 0, 3, 2}, false, {-1, -1}, {7, 6}},
    {"sheets/sheet_f1.plist", "f1_plain.png", {0, 0, 4, 3}, false, {0, 0}, {4, 3}},
    {"sheets/sheet_f1.plist", "f1_trimmed.png", {4, 0, 3, 2}, false, {-1, -1}, {7, 6}},
    {"sheets/sheet_f2.plist", "f2_plain.png", {0, 0, 4, 3}, false, {0, 0}, {4, 3}},
    {"sheets/sheet_f2.plist", "f2_trimmed.png", {4, 0, 3, 2}, false, {-1, -1}, {7, 6}},
    {"sheets/sheet_f2.plist", "f2_rotated.png", {8, 0, 5, 3}, true, {0, 0}, {5, 3}},
    {"sheets/sheet_f2.plist", "f2_rotrim.png", {12, 0, 2, 4}, true, {1, 0}, {6, 6}},
    {"sheets/sheet_f3.plist", "f3_plain.png", {0, 0, 4, 3}, false, {0, 0}, {4, 3}},
    {"sheets/sheet_f3.plist", "f3_plain_alias.png", {0, 0, 4, 3}, false, {0, 0}, {4, 3}},
    {"sheets/sheet_f3.plist", "f3_trimmed.png", {4, 0, 3, 2}, false, {-1, -1}, {7, 6}},
    {"sheets/sheet_f3.plist", "f3_rotated.png", {8, 0, 5, 3}, true, {0, 0}, {5, 3}},
    {"sheets/sheet_f3.plist", "f3_rotrim.png", {12, 0, 2, 4}, true, {1, 0}, {6, 6}},
};

TEST_F(SpriteSheetTest, FramesOfEveryFormatHaveTheirRectanglesOffsetsAndSizes) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.frame);
        // Several rows share a sheet; from the second row on this call finds it loaded and does
        // nothing.
        SpriteFrameCache::instance().addSpriteFramesWithFile(c.sheet);
        SpriteFramePtr f = SpriteFrameCache::instance().getSpriteFrameByName(c.frame);
        // A fatal check, because the lines below dereference the frame.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->rect, c.rect);
        EXPECT_EQ(f->rotated, c.rotated);
        EXPECT_EQ(f->offset, c.offset);
        EXPECT_EQ(f->originalSize, c.original);
        ASSERT_NE(f->texture, nullptr);
        EXPECT_EQ(f->texture->size(), Size(16, 16));
    }
    // Format 1 names no texture: the sheet's own name with .png.
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("f1_plain.png")->texture->name(),
              "sheets/sheet_f1.png");
    // This name differs from the sheet's own, so here the default of format 1 must not apply.
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("f2_plain.png")->texture->name(), "sheets/sheet.png");
}

// The sheet picture tells each texel where it is: r = 16 * x, g = 16 * y.
TEST_F(SpriteSheetTest, SpritesHaveTheOriginalSizeAndDrawTheTrimmedPixelsInPlace) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.frame);
        SpriteFrameCache::instance().addSpriteFramesWithFile(c.sheet);
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        EXPECT_EQ(s->getContentSize(), c.original);
        // With its lower left corner at the origin the sprite fills the canvas exactly, one canvas
        // pixel for each pixel of the original picture.
        s->setAnchorPoint({0, 0});
        const int W = static_cast<int>(c.original.width), H = static_cast<int>(c.original.height);
        SoftwareCanvas canvas(W, H, Rect(0, 0, c.original.width, c.original.height));
        s->visit(canvas, Affine());
        const int w = static_cast<int>(c.rect.size.width), h = static_cast<int>(c.rect.size.height);
        // Finds the upper left corner of the trimmed part inside the original picture. Rows count
        // downwards while offset.y points up, hence the minus sign in top. For f2_trimmed.png, 3 x
        // 2 out of 7 x 6 with offset (-1, -1), left is 3.5 - 1 - 1.5 = 1 and top is 3 + 1 - 1 = 3.
        const int left = static_cast<int>(c.original.width / 2 + c.offset.x - c.rect.size.width / 2);
        const int top = static_cast<int>(c.original.height / 2 - c.offset.y - c.rect.size.height / 2);
        const int x = static_cast<int>(c.rect.origin.x), y = static_cast<int>(c.rect.origin.y);
        for (int py = 0; py < H; ++py) {
            for (int px = 0; px < W; ++px) {
                int u = px - left, v = py - top;
                // The trimmed-off margin must stay the opaque black of the canvas; only pixels
                // inside the trimmed part get a sheet colour.
                Color4B expected{0, 0, 0, 255};
                if (u >= 0 && v >= 0 && u < w && v < h) {
                    // A turned frame lies on the sheet rotated clockwise by 90 degrees: a step
                    // right in the picture is a step down the sheet, and a step down is a step
                    // left. The upper left pixel of f2_rotated.png therefore comes from x = 8 + 3
                    // - 1 = 10, y = 0.
                    int tx = c.rotated ? x + h - 1 - v : x + u;
                    int ty = c.rotated ? y + u : y + v;
                    // The sheet is 16 texels wide and high, so the largest value is 16 * 15 = 240
                    // and the casts lose nothing.
                    expected = {static_cast<uint8_t>(16 * tx), static_cast<uint8_t>(16 * ty), 0, 255};
                }
                ASSERT_EQ(canvas.image().pixel(px, py), expected) << "pixel " << px << "," << py;
            }
        }
    }
}

TEST_F(SpriteSheetTest, LoadingALoadedSheetAgainChangesNothing) {
    auto& cache = SpriteFrameCache::instance();
    EXPECT_FALSE(cache.isSheetLoaded("sheets/sheet_f2.plist"));
    cache.addSpriteFramesWithFile("sheets/sheet_f2.plist");
    EXPECT_TRUE(cache.isSheetLoaded("sheets/sheet_f2.plist"));
    SpriteFramePtr before = cache.getSpriteFrameByName("f2_rotated.png");
    // A frame replaced by hand stays: the second load does not read the sheet again.
    auto mine = std::make_shared<SpriteFrame>(*before);
    mine->rect = Rect(0, 0, 1, 1);
    // The copy carries the name of the sheet's frame and so takes its place in the cache.
    cache.addSpriteFrame(mine);
    cache.addSpriteFramesWithFile("sheets/sheet_f2.plist");
    EXPECT_EQ(cache.getSpriteFrameByName("f2_rotated.png"), mine);
    // An unknown name is an ordinary answer for the lookup, a null pointer, but an error for
    // creating a sprite.
    EXPECT_EQ(cache.getSpriteFrameByName("nothing.png"), nullptr);
    EXPECT_THROW(Sprite::createWithSpriteFrameName("nothing.png"), AssetError);
}

TEST_F(SpriteSheetTest, FrameAnimationsPlayOnceOrForever) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/walk.plist");
    std::vector<SpriteFramePtr> walk;
    for (int i = 1; i <= 3; ++i)
        walk.push_back(SpriteFrameCache::instance().getSpriteFrameByName("walk" + std::to_string(i) + ".png"));
    Sprite* once = Sprite::createWithSpriteFrame(walk[0]);
    Sprite* loop = Sprite::createWithSpriteFrame(walk[0]);
    scene->addChild(once);
    scene->addChild(loop);
    once->runAction(Animate::create(Animation::createWithSpriteFrames(walk, 0.1)));
    loop->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(walk, 0.1))));
    // 0.1 s is 6 frames; look in the middle of each frame's time.
    struct Step {
        int frame;
        const char* once;
        const char* loop;
    };
    // Each picture lasts 6 frames, so one round ends at frame 18. At frame 21 the single run holds
    // its last picture, while the loop is 21 - 18 = 3 frames into its second round and shows walk1
    // again.
    const Step steps[] = {{3, "walk1.png", "walk1.png"},
                          {9, "walk2.png", "walk2.png"},
                          {15, "walk3.png", "walk3.png"},
                          {21, "walk3.png", "walk1.png"},
                          {27, "walk3.png", "walk2.png"}};
    int done = 0;
    for (const Step& s : steps) {
        // The table counts from the start of the animation, so only the difference to the previous
        // step is run.
        frames(s.frame - done);
        done = s.frame;
        EXPECT_EQ(once->getPictureName(), s.once) << "frame " << s.frame;
        EXPECT_EQ(loop->getPictureName(), s.loop) << "frame " << s.frame;
        EXPECT_EQ(once->getContentSize(), Size(2, 2));
    }
    // A finished animation must remove itself from its sprite; the endless one still counts as
    // running.
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(loop->getNumberOfRunningActions(), 1u);
}

class BadSheetTest : public SpriteSheetTest {
protected:
    void SetUp() override {
        // The base class has to run first: it saves the original root, which its TearDown restores
        // after this class has changed it.
        SpriteSheetTest::SetUp();
        // With a real texture in the folder, a case fails for the fault it describes and not for a
        // missing picture.
        std::filesystem::copy_file(kFixtures + "/sheets/sheet.png", dir_ / "sheet.png",
                                   std::filesystem::copy_options::overwrite_existing);
        Assets::setRoot(dir_.string());
    }
    // The temporary stream closes at the end of the statement, so the sheet is complete on disk
    // before it is loaded.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    const testsupport::TempDir temp_{"sheets"};
    const std::filesystem::path dir_ = temp_.path();
};

TEST_F(BadSheetTest, BrokenSheetsGiveErrorsNamingFileAndReason) {
    // Wraps one frame, a.png, in an otherwise valid sheet. The defaults let a case spoil just one
    // part: the frame, the format or the texture name.
    auto sheet = [](const std::string& frame, const std::string& format = "2", const std::string& tex = "sheet.png") {
        return "<plist><dict><key>frames</key><dict><key>a.png</key><dict>" + frame +
               "</dict></dict><key>metadata</key><dict><key>format</key><integer>" + format +
               "</integer><key>textureFileName</key><string>" + tex + "</string></dict></dict></plist>";
    };
    const std::string good =
        "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
        "<key>sourceSize</key><string>{4,4}</string>";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The two cases outside the texture rely on its 16 x 16 size. The plain one ends at 14 + 4 =
    // 18. The turned one, 2 x 4 at x = 13, would fit upright with 13 + 2 = 15, but turned it is 4
    // wide and ends at 17, so the check must swap the sides.
    const Case cases[] = {
        {"malformed XML", "<plist><dict><key>frames</key>", "malformed XML"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no 'frames' dictionary"},
        {"not a dictionary", "<plist><array/></plist>", "does not hold a dictionary"},
        {"unknown element", "<plist><dict><key>frames</key><set/></dict></plist>",
         "unknown property-list element <set>"},
        {"key without value", "<plist><dict><key>frames</key></dict></plist>", "without a value"},
        {"bad rectangle", sheet("<key>frame</key><string>{{0,0},{4}}</string><key>offset</key><string>{0,0}</string>"),
         "frame 'a.png': key 'frame' is not a rectangle"},
        {"missing key", sheet("<key>offset</key><string>{0,0}</string>"), "key 'frame' is missing"},
        {"outside texture", sheet("<key>frame</key><string>{{14,0},{4,4}}</string>"), "lies outside its texture"},
        {"turned outside texture", sheet("<key>frame</key><string>{{13,0},{2,4}}</string><key>rotated</key><true/>"),
         "lies outside its texture"},
        {"format", sheet(good, "7"), "unsupported sprite sheet format 7"},
        {"missing texture", sheet(good, "2", "gone.png"), "texture 'gone.png' of the sheet cannot be loaded"},
        {"texture outside", sheet(good, "2", "../../x.png"), "leaves the assets folder"},
        {"bad number", sheet("<key>x</key><integer>one</integer>", "0"), "bad number 'one'"},
        {"bad base64 data", "<plist><dict><key>frames</key><data>@@@@</data></dict></plist>", "bad base64"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case keeps the answer of isSheetLoaded below about this sheet alone.
        std::string name = "bad" + std::to_string(n++) + ".plist";
        write(name, c.text);
        try {
            SpriteFrameCache::instance().addSpriteFramesWithFile(name);
            ADD_FAILURE() << "no error";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.file(), name);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // A failed sheet that counted as loaded would never be read again. Many cases use the same
        // frame name, so a frame left behind by one of them would also show up here.
        EXPECT_FALSE(SpriteFrameCache::instance().isSheetLoaded(name));
        EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png"), nullptr)
            << "a broken sheet adds no frame";
    }
}

}  // namespace
