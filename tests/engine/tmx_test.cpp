/*
 * Checks TMX maps from XML text to drawn pixels: parsing into a shared TmxDocument, building
 * TMXTiledMap nodes with layers and object groups from it, and drawing them on a SoftwareCanvas.
 * Successful loads are compared with known gids, object values and texels, while broken input must
 * raise an AssetError whose text names the file and the reason. The asset root, the document cache
 * and the texture cache outlive a single test, so the fixture resets them around each one. Tests
 * on the shared sample maps or the game's own maps switch the root before they load anything, and
 * skip when the data is absent.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "engine/tmx_map.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";
const std::string kTestdata = std::string(KAVAROO_TESTDATA_DIR) + "/tmx";

// Starts each test with the asset root on the small fixture maps and with empty caches, so that no
// test depends on what another one loaded. The root found at the start is put back afterwards.
class TmxTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The root has to be read before the next line replaces it, since TearDown restores this
        // value.
        savedRoot_ = Assets::root();
        Assets::setRoot(kFixtures + "/tmx");
        // Documents are shared between loads, so one left from an earlier test could be returned
        // instead of a fresh parse.
        TmxDocument::clearCache();
        // Pictures are cached by asset name; these tests switch between asset folders.
        TextureCache::instance().clear();
    }
    void TearDown() override {
        Assets::setRoot(savedRoot_);
        TmxDocument::clearCache();
        EngineTest::TearDown();
    }
    // GTEST_SKIP returns from this helper only, not from the test that called it. Callers must
    // therefore check IsSkipped() and return themselves, or they would go on against the wrong
    // asset root. Call it before the first load, because it changes the root without clearing the
    // caches.
    static void useTestdata() {
        if (!std::filesystem::is_directory(kTestdata)) GTEST_SKIP() << "shared test data not found at " << kTestdata;
        Assets::setRoot(kTestdata);
    }
    // Returns the message of the AssetError that fn throws, or an empty string when it throws
    // nothing. Searching the empty string for a non-empty reason finds nothing, so a missing error
    // fails the same check as a wrong one. Other exception types pass through and fail the test.
    static std::string errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
    std::string savedRoot_;
};

// Packs raw bytes the way a layer with base64 encoding and zlib compression stores them, so a test
// can build large layer data in code instead of embedding it.
std::string zlibBase64(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    // Works in both directions: compress reads it as the room available and overwrites it with the
    // packed length. The loop below must use it rather than packed.size(), which is still the
    // worst-case bound.
    uLongf size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each step joins up to three bytes into a 24-bit number and writes it as four 6-bit digits.
    // Missing bytes count as zero and their digits become '='. A lone last byte 0x01 gives n =
    // 0x010000, digits 0 and 16, and so "AQ==".
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t{packed[i]} << 16;
        if (i + 1 < size) n |= uint32_t{packed[i + 1]} << 8;
        if (i + 2 < size) n |= packed[i + 2];
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

// Replaces the first occurrence only, and returns the text unchanged when there is none. A case
// built on text that is no longer in the template would thus silently lose its defect.
std::string subst(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST_F(TmxTest, MapIsANodeOfTheMapSizeWithItsLayersAsChildren) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));
    // 6 columns and 3 rows of 8-pixel tiles: 6 * 8 = 48 and 3 * 8 = 24.
    EXPECT_EQ(map->getContentSize(), Size(48, 24));
    EXPECT_EQ(map->getMapSize(), Size(6, 3));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));
    EXPECT_EQ(map->getProperty("level").asInt(), 3);
    ASSERT_EQ(map->getChildrenCount(), 1u);
    TMXLayer* layer = map->getLayer("ground");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(map->getChildren()[0].get(), layer);
    // The gid comes back raw, with its flip bits still set, so code that wants the plain tile
    // number has to mask them off.
    EXPECT_EQ(layer->getTileGIDAt(1, 0), 2u | tmx::kFlipHorizontal);
    EXPECT_EQ(layer->getTileGIDAt(4, 2), 5u);
    // Column 6 is one past the last column of a map 6 wide; outside the grid the answer is 0, the
    // same as for an empty cell.
    EXPECT_EQ(layer->getTileGIDAt(6, 0), 0u);
    EXPECT_EQ(map->getLayer("nope"), nullptr);
}

TEST_F(TmxTest, ObjectsReportBottomLeftPositionsSizesAndTypedProperties) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    TMXObjectGroup* group = map->getObjectGroup("objects");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getObjects().size(), 4u);
    // The i-prefixed fields are what asInt must give for the same value: the fraction is dropped,
    // not rounded, so 8.5 reads as 8 and 30.7 as 30.
    struct Case {
        const char* name;
        float x, y, width, height;
        int ix, iy, iwidth;
    };
    // Map height 24: a rectangle reports 24 - y - height, a point and a tile object 24 - y.
    const Case cases[] = {
        {"1", 8.5f, 12, 16, 8, 8, 12, 16},
        {"2", 3, 19, 0, 0, 3, 19, 0},
        {"3", 16, 0, 16, 24, 16, 0, 16},
        {"line", 0.9f, 0, 30.7f, 0, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap o = group->getObject(c.name);
        EXPECT_FLOAT_EQ(o["x"].asFloat(), c.x);
        EXPECT_FLOAT_EQ(o["y"].asFloat(), c.y);
        EXPECT_FLOAT_EQ(o["width"].asFloat(), c.width);
        EXPECT_FLOAT_EQ(o["height"].asFloat(), c.height);
        EXPECT_EQ(o["x"].asInt(), c.ix);
        EXPECT_EQ(o["y"].asInt(), c.iy);
        EXPECT_EQ(o["width"].asInt(), c.iwidth);
        EXPECT_EQ(o["name"].asString(), c.name);
    }
    ValueMap box = group->getObject("1");
    EXPECT_EQ(box["type"].asString(), "box");
    // The stored type is checked as well as the value, because asInt also converts: the double
    // 2.75 below reads as 2.
    EXPECT_EQ(box["count"].type(), Value::Type::Int);
    EXPECT_EQ(box["count"].asInt(), 7);
    EXPECT_DOUBLE_EQ(box["speed"].asDouble(), 2.75);
    EXPECT_EQ(box["speed"].asInt(), 2);
    EXPECT_EQ(box["on"].type(), Value::Type::Bool);
    EXPECT_TRUE(box["on"].asBool());
    EXPECT_EQ(box["label"].asString(), "hi");
    EXPECT_EQ(box["tint"].asString(), "#ff336699");
    EXPECT_EQ(box["sound"].asString(), "a.mp3");
    EXPECT_EQ(box["note"].asString(), "two\nlines");
    EXPECT_EQ(group->getObject("2")["point"].asBool(), true);
    EXPECT_EQ(group->getObject("3")["gid"].asInt(), 5);
}

// A missing group is a null pointer, which callers must test, but a missing object is an empty map
// whose fields read as 0. A group that exists without objects is a third case: not null, just
// empty.
TEST_F(TmxTest, MissingGroupsObjectsAndPropertiesReadAsZero) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    EXPECT_EQ(map->getObjectGroup("rabbits"), nullptr);
    TMXObjectGroup* empty = map->getObjectGroup("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getObjects().empty());
    ValueMap missing = map->getObjectGroup("objects")->getObject("99");
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(missing["x"].asInt(), 0);
    EXPECT_EQ(missing["width"].asInt(), 0);
    EXPECT_EQ(map->getObjectGroup("objects")->getObject("1")["nothing"].asInt(), 0);
    EXPECT_EQ(map->getObjectGroup("objects")->getObject("99")["y"].asInt(), 0);
    // The counterpart to the zeros above: an object that is present still gives its real value
    // through the same chain of calls.
    EXPECT_EQ(map->getObjectGroup("objects")->getObject("1")["y"].asInt(), 12);
}

TEST_F(TmxTest, GameChunkMapsCarryTheTenGroupsWithNumberedObjects) {
    const std::string assets = KAVAROO_ASSETS_DIR;
    if (!std::filesystem::exists(assets + "/platform1.tmx")) GTEST_SKIP() << "no chunk maps in " << assets;
    Assets::setRoot(assets);
    for (int chunk = 1; chunk <= 4; ++chunk) {
        std::string file = "platform" + std::to_string(chunk) + ".tmx";
        SCOPED_TRACE(file);
        TMXTiledMap* map = TMXTiledMap::create(file);
        for (const char* name : {"rabbits", "fire", "coins", "collisionlayer", "birds", "spikes", "upper", "sticklayer",
                                 "jumptrue", "firestick"}) {
            TMXObjectGroup* g = map->getObjectGroup(name);
            // Asserted rather than expected, because the loop below dereferences the group.
            ASSERT_NE(g, nullptr) << name;
            // Looks up the names "1" to "n" in a group of n objects. If all are found, the
            // numbering has no gap and no duplicate, as either would leave some number without an
            // object. An empty group passes without a lookup.
            for (size_t n = 1; n <= g->getObjects().size(); ++n) {
                Value o = g->getObject(std::to_string(n));
                EXPECT_FALSE(o.asValueMap().empty()) << name << " object " << n;
                EXPECT_GE(o["y"].asInt(), 0) << name << " object " << n;
            }
        }
    }
}

// The tileset picture encodes each texel: r = 32 * x, g = 32 * y within the tile, b by tile.
Color4B texel(int tile, int s, int t) {
    // Tile numbers start at 1. Tile 1 at s = 2, t = 3 gives (64, 96, 63), and tile 4 gives blue 64
    // * 4 - 1 = 255, where the - 1 keeps it within a byte. Every texel of the four tiles has its
    // own colour, so a wrong flip or an offset by one pixel shows up.
    return {static_cast<uint8_t>(32 * s), static_cast<uint8_t>(32 * t), static_cast<uint8_t>(64 * tile - 1), 255};
}

TEST_F(TmxTest, TilesDrawWithMarginSpacingAndTheThreeFlips) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    // Canvas and view have the same size, so one map unit is one pixel and texels can be compared
    // exactly.
    SoftwareCanvas canvas(48, 24, Rect(0, 0, 48, 24));
    map->visit(canvas, Affine());
    const Image& img = canvas.image();
    struct Cell {
        int col, row, tile;
        bool h, v, d;
    };
    const Cell cells[] = {
        {0, 0, 1, false, false, false}, {1, 0, 2, true, false, false},
        {2, 0, 3, false, true, false},  {3, 0, 4, false, false, true},
        {1, 1, 1, true, true, false},   {2, 1, 2, true, false, true},
        {3, 1, 3, false, true, true},   {0, 2, 4, true, true, true},
        {2, 2, 3, false, false, false},  // hex flag cleared
        {3, 2, 1, false, false, false},
    };
    for (const Cell& c : cells) {
        for (int py = 0; py < 8; ++py) {
            for (int px = 0; px < 8; ++px) {
                // Goes backwards from a drawn pixel to its texel. TMX applies the diagonal flip
                // first when drawing, so it is undone last here. For the cell at column 2, row 1
                // (h and d), pixel (0, 0) becomes s = 7, t = 0 and after the swap texel (0, 7);
                // swapping first would wrongly give (7, 0).
                int s = px, t = py;
                if (c.v) t = 7 - t;
                if (c.h) s = 7 - s;
                if (c.d) std::swap(s, t);
                // An assert stops at the first wrong pixel; otherwise one broken flip could print
                // a failure for each of a cell's 64 pixels.
                ASSERT_EQ(img.pixel(c.col * 8 + px, c.row * 8 + py), texel(c.tile, s, t))
                    << "cell " << c.col << "," << c.row << " pixel " << px << "," << py;
            }
        }
    }
    // Empty cells stay black; the tall tile covers columns 4-5 from the bottom up.
    EXPECT_EQ(img.pixel(4, 12), (Color4B{0, 0, 0, 255}));
    // Opposite corners of the tall tile's 16 by 24 area: top right here, bottom left on the next
    // line. Image rows count from the top.
    EXPECT_EQ(img.pixel(47, 0), (Color4B{200, 100, 50, 255}));
    EXPECT_EQ(img.pixel(32, 23), (Color4B{200, 100, 50, 255}));
}

// Culling must go by the area a tile covers, not by its cell: the tall tile belongs to column 4 of
// the bottom row but reaches the top of the map and across column 5.
TEST_F(TmxTest, LayersDrawOnlyTheTilesInView) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    TMXLayer* layer = map->getLayer("ground");
    struct Case {
        Rect view;
        size_t tiles;
    };
    // Views are in map units with y pointing up. The second view ends at x = 32, exactly where the
    // tall tile begins, so merely touching does not count as visible. The last two lie right of
    // the map and above its top at 24.
    const Case cases[] = {
        {Rect(0, 0, 48, 24), 11},  // every non-empty cell
        {Rect(0, 0, 32, 24), 10},  // the tall tile's column is out
        {Rect(0, 0, 8, 8), 1},     // the bottom-left cell
        {Rect(40, 16, 8, 8), 1},   // top right: only the tall tile reaches it
        {Rect(100, 0, 50, 50), 0}, {Rect(0, 30, 48, 10), 0},
    };
    for (const Case& c : cases) {
        // The canvas stays at 8 by 8 pixels whatever the view, since only the number of tiles
        // drawn matters in this loop.
        SoftwareCanvas canvas(8, 8, c.view);
        map->visit(canvas, Affine());
        EXPECT_EQ(layer->lastDrawnTiles(), c.tiles) << c.view.origin.x << "," << c.view.origin.y;
    }
    // Moving the map moves what is in view.
    map->setPosition(-40, 0);
    // With the map 40 to the left, this view shows map x from 40 to 48, which is the right half of
    // the tall tile and nothing else.
    SoftwareCanvas canvas(8, 8, Rect(0, 0, 8, 8));
    map->visit(canvas, Affine());
    EXPECT_EQ(layer->lastDrawnTiles(), 1u);
    EXPECT_EQ(canvas.image().pixel(0, 7), (Color4B{200, 100, 50, 255}));
}

TEST_F(TmxTest, DocumentIsParsedOnceAndShared) {
    auto a = TmxDocument::load("small.tmx");
    // Another spelling of the same path must lead to the same cached document, not to a second
    // parse.
    auto b = TmxDocument::load("./small.tmx");
    EXPECT_EQ(a.get(), b.get());
    TMXTiledMap* m1 = TMXTiledMap::create("small.tmx");
    TMXTiledMap* m2 = TMXTiledMap::create("small.tmx");
    EXPECT_EQ(&m1->document(), &m2->document());
    ASSERT_EQ(a->tilesets.size(), 2u);
    EXPECT_EQ(a->tilesets[0].source, "tiles.tsx");
    EXPECT_EQ(a->tilesets[0].margin, 1);
    EXPECT_EQ(a->tilesets[0].spacing, 1);
    // Index 3 counts from 0 and, with two tiles to a row, is column 1, row 1. Each coordinate is
    // margin + 1 * (tile + spacing) = 1 + 1 * (8 + 1) = 10.
    EXPECT_EQ(a->tilesets[0].gridRect(3), Rect(10, 10, 8, 8));
}

TEST_F(TmxTest, BadMapsGiveErrorsNamingFileAndReason) {
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    };
    // Wraps the body in an otherwise valid map of two cells, so that a case fails for its one
    // defect. The extra attributes are pasted directly after the last one and must begin with a
    // space.
    auto map = [](const std::string& body, const std::string& attrs = "") {
        return "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"" + attrs +
               ">" + "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>" + body + "</map>";
    };
    // The layer has two cells. At four bytes per gid, binary data must unpack to 8 bytes, and CSV
    // must hold two numbers.
    auto layer = [&](const std::string& data) {
        return map("<layer name=\"l\" width=\"2\" height=\"1\">" + data + "</layer>");
    };
    // Some cases sit right at a limit. Two layers of 4096 * 2048 cells make exactly 16777216, and
    // the single cell of the third goes one over; the layer inside the group counts too. The 65536
    // by 65536 grid holds 2^32 tiles, which would wrap to 0 in a 32-bit count, so the full number
    // in the message shows that it was computed in a wider type.
    const Case cases[] = {
        {"malformed XML", "<map><layer></map>", "malformed XML"},
        {"not a map", "<tileset/>", "no <map>"},
        {"orientation", subst(map(""), "orthogonal", "isometric"), "unsupported orientation 'isometric'"},
        {"infinite", map("", " infinite=\"1\""), "infinite maps are not supported"},
        {"unknown encoding", layer("<data encoding=\"hex\">00</data>"), "unknown encoding 'hex'"},
        {"unknown compression", layer("<data encoding=\"base64\" compression=\"lzma\">AAAAAAAAAAA=</data>"),
         "unknown compression 'lzma'"},
        {"bad base64", layer("<data encoding=\"base64\">AAA*AAAAAAA=</data>"), "bad base64"},
        {"short data", layer("<data encoding=\"base64\">AQAAAA==</data>"), "wrong data size"},
        {"wrong decompressed size", layer("<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgAAAACAAC</data>"),
         "wrong decompressed size"},
        {"truncated zlib", layer("<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgYARiAAA=</data>"),
         "zlib: compressed data is truncated"},
        {"corrupt zlib", layer("<data encoding=\"base64\" compression=\"zlib\">eJxjZAAAAAAAAAAA</data>"),
         "zlib: corrupt compressed data"},
        {"csv too short", layer("<data encoding=\"csv\">1</data>"), "1 tiles of data for 2 cells"},
        {"csv too long", layer("<data encoding=\"csv\">1,1,1</data>"), "more than 2 tiles"},
        {"csv garbage", layer("<data encoding=\"csv\">1,x</data>"), "bad CSV data"},
        {"gid without tileset", subst(layer("<data encoding=\"csv\">1,0</data>"), "firstgid=\"1\"", "firstgid=\"5\""),
         "uses gid 1 that no tileset holds"},
        {"no data", layer(""), "has no <data>"},
        {"missing tsx", subst(map(""), "tiles.tsx", "gone.tsx"), "gone.tsx: file not found"},
        {"path outside", subst(map(""), "tiles.tsx", "../../../../etc/passwd"), "leaves the assets folder"},
        {"unknown property type",
         map("<objectgroup name=\"g\"><object x=\"1\" y=\"1\"><properties><property name=\"p\" type=\"vector\" "
             "value=\"1\"/></properties></object></objectgroup>"),
         "unknown property type 'vector'"},
        {"bad int property",
         map("<objectgroup name=\"g\"><object x=\"1\" y=\"1\"><properties><property name=\"p\" type=\"int\" "
             "value=\"many\"/></properties></object></objectgroup>"),
         "bad value \"many\""},
        {"bad object x", map("<objectgroup name=\"g\"><object x=\"left\" y=\"1\"/></objectgroup>"),
         "x=\"left\" is not a number"},
        {"bad map size", "<map orientation=\"orthogonal\" width=\"-2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"/>",
         "width=\"-2\""},
        {"cells over all layers, before any data is read",
         map("<layer name=\"a\" width=\"4096\" height=\"2048\"/><group><layer name=\"b\" width=\"4096\" "
             "height=\"2048\"/></group><layer name=\"c\" width=\"1\" height=\"1\"/>"),
         "16777217 tile cells over all its layers (at most 16777216)"},
        {"tile count of a huge grid",
         map("<tileset firstgid=\"9\" name=\"dust\" tilewidth=\"1\" tileheight=\"1\"><image source=\"d.png\" "
             "width=\"65536\" height=\"65536\"/></tileset>"),
         "tileset 'dust' would hold 4294967296 tiles"},
        {"point list",
         map("<objectgroup name=\"g\"><object x=\"1\" y=\"1\"><polygon points=\"0,0 4,4x\"/></object>"
             "</objectgroup>"),
         "bad points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes(c.xml.begin(), c.xml.end());
        std::string error = errorOf([&] { TmxDocument::parse(bytes, "inline.tmx"); });
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // ".t" matches both .tmx and .tsx, because an error in an external tileset names that file
        // and not the map.
        EXPECT_NE(error.find(".t"), std::string::npos) << "names a file: " << error;
    }
}

TEST_F(TmxTest, HugeButAllowedSizesBuildWithoutOverflow) {
    // 65536 cells of 65536 pixels: the layer is 2^32 pixels wide, more than an int holds.
    const std::string xml =
        "<map orientation=\"orthogonal\" width=\"65536\" height=\"1\" tilewidth=\"65536\" tileheight=\"2\">"
        "<layer name=\"long\"><data encoding=\"base64\" compression=\"zlib\">" +
        zlibBase64(std::vector<uint8_t>(65536 * 4, 0)) + "</data></layer></map>";
    // The layer states no size of its own and takes the map's. Its data is all gid 0, meaning
    // empty cells, so the map needs no tileset.
    auto doc = TmxDocument::parse(std::vector<unsigned char>(xml.begin(), xml.end()), "long.tmx");
    TMXTiledMap* map = makeNode<TMXTiledMap>(doc);
    ASSERT_NE(map, nullptr);
    // 2^32 is a power of two and so exact in a float; a product computed in 32-bit integers would
    // have wrapped to 0.
    EXPECT_FLOAT_EQ(map->getLayer("long")->getContentSize().width, 4294967296.0f);
    EXPECT_FLOAT_EQ(map->getContentSize().width, 4294967296.0f);
}

TEST_F(TmxTest, TilesetsWithTooManyLooksAreRefused) {
    // Cut into 1 by 1 tiles, this picture gives 1025 * 1024 = 1049600 tiles, just over the limit
    // of 1048576.
    picture("huge.png", 1025, 1024);
    auto build = [](const std::string& tileset) {
        const std::string xml =
            "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\">" + tileset +
            "<layer name=\"l\"><data encoding=\"csv\">1</data></layer></map>";
        // Parses and builds in one go, so the error may come from either stage. The tileset states
        // no picture size in the XML, so the tile count depends on the real picture.
        makeNode<TMXTiledMap>(TmxDocument::parse(std::vector<unsigned char>(xml.begin(), xml.end()), "looks.tmx"));
    };
    EXPECT_NE(errorOf([&] {
                  build(
                      "<tileset firstgid=\"1\" name=\"dust\" tilewidth=\"1\" tileheight=\"1\"><image "
                      "source=\"huge.png\"/></tileset>");
              }).find("looks.tmx: tileset 'dust' cuts its image into 1049600 tiles (at most 1048576)"),
              std::string::npos);
    // Only two tiles here, but ids far apart: the limit applies to the highest id as well as to
    // the count. With firstgid 1 the gid is 268435455, or 2^28 - 1, which still fits below the
    // four flag bits of a TMX gid.
    EXPECT_NE(errorOf([&] {
                  build(
                      "<tileset firstgid=\"1\" name=\"far\" tilewidth=\"1\" tileheight=\"1\"><tile id=\"0\"><image "
                      "source=\"huge.png\"/></tile><tile id=\"268435454\"><image source=\"huge.png\"/></tile>"
                      "</tileset>");
              }).find("looks.tmx: tile 268435454 of tileset 'far' has an id above 1048575"),
              std::string::npos);
}

TEST_F(TmxTest, MissingTilesetImageAndEscapingPathAreRefused) {
    EXPECT_NE(errorOf([] {
                  TMXTiledMap::create("missing-image.tmx");
              }).find("missing-image.tmx: image 'nothere.png' of tileset 'gone' cannot be loaded"),
              std::string::npos);
    EXPECT_NE(errorOf([] { TMXTiledMap::create("escape.tmx"); }).find("leaves the assets folder"), std::string::npos);
    // The fault is in a template that the map uses, so the message has to name the .tx file for
    // the reader to find it.
    EXPECT_NE(errorOf([] {
                  TMXTiledMap::create("bad-template.tmx");
              }).find("bad-firstgid.tx: <tileset> attribute firstgid=\"one\" is not a number"),
              std::string::npos);
    EXPECT_NE(errorOf([] { TMXTiledMap::create("absent.tmx"); }).find("absent.tmx: file not found"), std::string::npos);
}

TEST_F(TmxTest, EveryLayerEncodingGivesTheSameTiles) {
    useTestdata();
    if (IsSkipped()) return;
    auto reference = TmxDocument::load("orthogonal-outside.tmx");
    ASSERT_EQ(reference->layers.size(), 2u);
    // Counts tiles with the horizontal flag, to prove that the reference really has flip bits.
    // Without them, the comparisons below could not tell whether an encoding loses the high bits.
    int flipped = 0;
    for (const auto& layer : reference->layers) {
        for (uint32_t g : layer.gids) flipped += (g & tmx::kFlipHorizontal) != 0;
    }
    EXPECT_EQ(flipped, 51);
    for (const char* file :
         {"orthogonal-outside.tiled182-csv.tmx", "orthogonal-outside.tiled182-base64.tmx",
          "orthogonal-outside.tiled182-base64-gzip.tmx", "orthogonal-outside.tiled182-base64-zstd.tmx"}) {
        SCOPED_TRACE(file);
        auto doc = TmxDocument::load(file);
        ASSERT_EQ(doc->layers.size(), reference->layers.size());
        // Compares whole gid lists, flip bits included. The assert on the layer count above keeps
        // the index within the reference.
        for (size_t i = 0; i < doc->layers.size(); ++i) EXPECT_EQ(doc->layers[i].gids, reference->layers[i].gids);
    }
}

TEST_F(TmxTest, SampleMapsLoadOrFailClearly) {
    useTestdata();
    if (IsSkipped()) return;
    struct Case {
        const char* file;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {"orthogonal-outside.tmx", ""},
        {"orthogonal-outside.tiled182-csv.tmx", ""},
        {"orthogonal-outside.tiled182-base64.tmx", ""},
        {"orthogonal-outside.tiled182-base64-gzip.tmx", ""},
        {"orthogonal-outside.tiled182-base64-zstd.tmx", ""},
        {"mapobject.tmx", ""},
        {"forest/forest.tmx", ""},
        {"sticker-knight/map/sandbox.tmx", ""},
        {"desert.tmx", "desert.tmx: image 'tmw_desert_spacing.png' of tileset 'Desert' cannot be loaded"},
        {"rpg/island.tmx", "rpg/island.tmx: image 'rpg/beach_tileset.png' of tileset 'beach_tileset' cannot be loaded"},
        {"test_hexagonal_tile_60x60x30.tmx", "test_hexagonal_tile_60x60x30.tmx: unsupported orientation 'hexagonal'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Creates the map node and does not just load the document, because missing tileset
        // pictures are only reported when the node is built.
        std::string error = errorOf([&] { TMXTiledMap::create(c.file); });
        // Tests the first character: an empty string means the map must load, and then any error
        // text is printed by the comparison in the else branch.
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

TEST_F(TmxTest, SampleMapDetails) {
    useTestdata();
    if (IsSkipped()) return;
    // External tileset with margin and spacing; its picture is not in the test data, but the
    // document still reads.
    auto desert = TmxDocument::load("desert.tmx");
    ASSERT_EQ(desert->tilesets.size(), 1u);
    EXPECT_EQ(desert->tilesets[0].margin, 1);
    EXPECT_EQ(desert->tilesets[0].spacing, 1);
    EXPECT_EQ(desert->tilesets[0].columns, 8);
    // Index 9 with 8 columns is column 1, row 1, so each coordinate is 1 + 1 * (32 + 1) = 34.
    EXPECT_EQ(desert->tilesets[0].gridRect(9), Rect(34, 34, 32, 32));

    auto island = TmxDocument::load("rpg/island.tmx");
    int vd = 0;
    for (const auto& l : island->layers) {
        // Compares all flag bits at once, so a tile that is also flipped horizontally does not
        // count.
        for (uint32_t g : l.gids) vd += (g & tmx::kFlagMask) == (tmx::kFlipVertical | tmx::kFlipDiagonal);
    }
    EXPECT_EQ(vd, 4);
    TMXTiledMap* knight = TMXTiledMap::create("sticker-knight/map/sandbox.tmx");
    int heroes = 0;
    for (const auto& g : knight->getObjectGroups()) {
        // The count("name") test comes first, so an object without a name is passed over and its
        // name is not read.
        for (const Value& o : g->getObjects()) heroes += o.asValueMap().count("name") && o["name"].asString() == "hero";
    }
    EXPECT_EQ(heroes, 1) << "template names reach their instances";

    TMXTiledMap* outside = TMXTiledMap::create("orthogonal-outside.tmx");
    ValueMap start = outside->getObjectGroup("Objects")->getObject("player-start");
    // Point at Tiled (192, 160) on a map 31 tiles of 16 high: y = 496 - 160.
    EXPECT_EQ(start["x"].asInt(), 192);
    EXPECT_EQ(start["y"].asInt(), 336);
    ValueMap maggots = outside->getObjectGroup("Objects")->getObject("maggots");
    // A rectangle reports its bottom edge, so its height comes off as well as its y: 496 - 74 - 99
    // = 323. The point above has no height to subtract.
    EXPECT_EQ(maggots["y"].asInt(), 496 - 74 - 99);
}

}  // namespace
