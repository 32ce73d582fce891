// The map node: its layers and object groups, drawing the tiles in view, sizes at the limits.
#include "engine/tmx_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "tmx_fixture.h"

using namespace engine;

namespace {

using enginetest::assetErrorOf;
using enginetest::TmxTest;
using enginetest::zlibBase64;
using ::testing::HasSubstr;
using ::testing::Optional;

TEST_F(TmxTest, MapIsANodeOfTheMapSizeWithItsLayersAsChildren) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getContentSize(), Size(48, 24));
    EXPECT_EQ(map->getMapSize(), Size(6, 3));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));
    EXPECT_EQ(map->getProperty("level").asInt(), 3);
    ASSERT_EQ(map->getChildrenCount(), 1u);
    TMXLayer* layer = map->getLayer("ground");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(map->getChildren()[0].get(), layer);
    EXPECT_EQ(layer->getTileGIDAt(1, 0), 2u | tmx::kFlipHorizontal);
    EXPECT_EQ(layer->getTileGIDAt(4, 2), 5u);
    EXPECT_EQ(layer->getTileGIDAt(6, 0), 0u);
    EXPECT_EQ(map->getLayer("nope"), nullptr);
}

// Maps built again from one document share their tile looks, but never a picture that the
// picture cache has let go: after a clear, the next map loads its pictures afresh and draws them.
TEST_F(TmxTest, AMapBuiltAgainShowsThePicturesTheCacheHoldsNow) {
    auto drawn = [](TMXTiledMap* map) {
        SoftwareCanvas canvas(48, 24, Rect(0, 0, 48, 24));
        map->getLayer("ground")->draw(canvas, Affine{});
        return map->getLayer("ground")->lastDrawnTiles();
    };
    TMXTiledMap* first = TMXTiledMap::create("small.tmx");
    auto tiles = TextureCache::instance().find("grid-tiles.png");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(drawn(TMXTiledMap::create("small.tmx")), drawn(first));
    EXPECT_EQ(TextureCache::instance().find("grid-tiles.png"), tiles);

    TextureCache::instance().clear();
    TMXTiledMap* again = TMXTiledMap::create("small.tmx");
    auto reloaded = TextureCache::instance().find("grid-tiles.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, tiles);
    EXPECT_EQ(drawn(again), drawn(first));
}

TEST_F(TmxTest, ObjectsReportBottomLeftPositionsSizesAndTypedProperties) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    TMXObjectGroup* group = map->getObjectGroup("objects");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getObjects().size(), 4u);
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
            ASSERT_NE(g, nullptr) << name;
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
    return {static_cast<uint8_t>(32 * s), static_cast<uint8_t>(32 * t), static_cast<uint8_t>(64 * tile - 1), 255};
}

TEST_F(TmxTest, TilesDrawWithMarginSpacingAndTheThreeFlips) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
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
                int s = px, t = py;
                if (c.v) t = 7 - t;
                if (c.h) s = 7 - s;
                if (c.d) std::swap(s, t);
                ASSERT_EQ(img.pixel(c.col * 8 + px, c.row * 8 + py), texel(c.tile, s, t))
                    << "cell " << c.col << "," << c.row << " pixel " << px << "," << py;
            }
        }
    }
    // Empty cells stay black; the tall tile covers columns 4-5 from the bottom up.
    EXPECT_EQ(img.pixel(4, 12), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(img.pixel(47, 0), (Color4B{200, 100, 50, 255}));
    EXPECT_EQ(img.pixel(32, 23), (Color4B{200, 100, 50, 255}));
}

TEST_F(TmxTest, LayersDrawOnlyTheTilesInView) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    TMXLayer* layer = map->getLayer("ground");
    struct Case {
        Rect view;
        size_t tiles;
    };
    const Case cases[] = {
        {Rect(0, 0, 48, 24), 11},  // every non-empty cell
        {Rect(0, 0, 32, 24), 10},  // the tall tile's column is out
        {Rect(0, 0, 8, 8), 1},     // the bottom-left cell
        {Rect(40, 16, 8, 8), 1},   // top right: only the tall tile reaches it
        {Rect(100, 0, 50, 50), 0}, {Rect(0, 30, 48, 10), 0},
    };
    for (const Case& c : cases) {
        SoftwareCanvas canvas(8, 8, c.view);
        map->visit(canvas, Affine());
        EXPECT_EQ(layer->lastDrawnTiles(), c.tiles) << c.view.origin.x << "," << c.view.origin.y;
    }
    // Moving the map moves what is in view.
    map->setPosition(-40, 0);
    SoftwareCanvas canvas(8, 8, Rect(0, 0, 8, 8));
    map->visit(canvas, Affine());
    EXPECT_EQ(layer->lastDrawnTiles(), 1u);
    EXPECT_EQ(canvas.image().pixel(0, 7), (Color4B{200, 100, 50, 255}));
}

// A layer's reach past its edges: the first column's tiles go on to the left, whole and
// repeated (a floor's stones go on as they are), and the bottom row's go on below, each its
// bottom texel line stretched (flips applied), the corner its corner texel; empty cells leave
// gaps; nothing is drawn past the edges without a reach.
TEST_F(TmxTest, ALayerReachesPastItsLeftAndBottomEdges) {
    TMXTiledMap* map = TMXTiledMap::create("small.tmx");
    TMXLayer* layer = map->getLayer("ground");
    // One pixel a unit over x -16..48, y -16..24: image column x + 16, image row 24 - y - 1.
    auto draw = [&] {
        SoftwareCanvas canvas(64, 40, Rect(-16, -16, 64, 40));
        map->visit(canvas, Affine());
        return canvas.image();
    };
    auto at = [](const Image& img, int x, int y) { return img.pixel(x + 16, 24 - y - 1); };
    const Color4B black{0, 0, 0, 255}, big{200, 100, 50, 255};

    const Image plain = draw();
    EXPECT_EQ(layer->lastDrawnTiles(), 11u);
    EXPECT_EQ(at(plain, -1, 20), black);
    EXPECT_EQ(at(plain, 28, -1), black);

    layer->setEdgeReach(16, 16);
    const Image reached = draw();
    // 11 cells, 2 copies of each of the 2 first-column tiles to the left, 4 bottom-row tiles
    // below, the corner.
    EXPECT_EQ(layer->lastDrawnTiles(), 20u);
    for (int x = -16; x < 0; ++x) {
        // Each copy shows the first column's cell as it is (row 2's flipped every way, row 1's
        // empty cell a gap).
        for (int y = 0; y < 24; ++y) ASSERT_EQ(at(reached, x, y), at(plain, x + (x < -8 ? 16 : 8), y)) << x << "," << y;
    }
    EXPECT_EQ(at(reached, -16, 23), texel(1, 0, 0));
    EXPECT_EQ(at(reached, -9, 16), texel(1, 7, 7));
    for (int y = -16; y < 0; ++y) {
        for (int s = 0; s < 8; ++s) {
            ASSERT_EQ(at(reached, 24 + s, y), texel(1, s, 7)) << "under column 3";
            ASSERT_EQ(at(reached, 8 + s, y), black) << "under the empty cell of column 1: a gap stays a gap";
            ASSERT_EQ(at(reached, s, y), texel(4, 0, 7 - s)) << "under the flipped tile of column 0";
            ASSERT_EQ(at(reached, -16 + s, y), texel(4, 0, 7)) << "the corner";
        }
        for (int x = 32; x < 48; ++x) ASSERT_EQ(at(reached, x, y), big) << "under the wide tile";
    }
    // The cells themselves are drawn as before.
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 24; ++y) ASSERT_EQ(at(reached, x, y), at(plain, x, y)) << x << "," << y;

    // Out of view past the reach, nothing more is drawn; a view wholly below the layer still
    // shows the floor.
    SoftwareCanvas far(8, 8, Rect(-40, 0, 8, 8));
    map->visit(far, Affine());
    EXPECT_EQ(layer->lastDrawnTiles(), 0u);
    SoftwareCanvas under(8, 8, Rect(24, -12, 8, 8));
    map->visit(under, Affine());
    EXPECT_EQ(layer->lastDrawnTiles(), 1u);
    EXPECT_EQ(under.image().pixel(3, 3), texel(1, 3, 7));
}

TEST_F(TmxTest, HugeButAllowedSizesBuildWithoutOverflow) {
    // 65536 cells of 65536 pixels: the layer is 2^32 pixels wide, more than an int holds.
    const std::string xml =
        "<map orientation=\"orthogonal\" width=\"65536\" height=\"1\" tilewidth=\"65536\" tileheight=\"2\">"
        "<layer name=\"long\"><data encoding=\"base64\" compression=\"zlib\">" +
        zlibBase64(std::vector<uint8_t>(65536 * 4, 0)) + "</data></layer></map>";
    auto doc = TmxDocument::parse(std::vector<unsigned char>(xml.begin(), xml.end()), "long.tmx");
    TMXTiledMap* map = makeNode<TMXTiledMap>(doc);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->getLayer("long")->getContentSize().width, 4294967296.0f);
    EXPECT_FLOAT_EQ(map->getContentSize().width, 4294967296.0f);
}

TEST_F(TmxTest, TilesetsWithTooManyLooksAreRefused) {
    picture("huge.png", 1025, 1024);
    auto build = [](const std::string& tileset) {
        const std::string xml =
            "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\">" + tileset +
            "<layer name=\"l\"><data encoding=\"csv\">1</data></layer></map>";
        makeNode<TMXTiledMap>(TmxDocument::parse(std::vector<unsigned char>(xml.begin(), xml.end()), "looks.tmx"));
    };
    EXPECT_THAT(assetErrorOf([&] {
                    build(
                        "<tileset firstgid=\"1\" name=\"dust\" tilewidth=\"1\" tileheight=\"1\"><image "
                        "source=\"huge.png\"/></tileset>");
                }),
                Optional(HasSubstr("looks.tmx: tileset 'dust' cuts its image into 1049600 tiles (at most 1048576)")));
    EXPECT_THAT(assetErrorOf([&] {
                    build(
                        "<tileset firstgid=\"1\" name=\"far\" tilewidth=\"1\" tileheight=\"1\"><tile id=\"0\"><image "
                        "source=\"huge.png\"/></tile><tile id=\"268435454\"><image source=\"huge.png\"/></tile>"
                        "</tileset>");
                }),
                Optional(HasSubstr("looks.tmx: tile 268435454 of tileset 'far' has an id above 1048575")));
}

TEST_F(TmxTest, ATileALayerShowsWithoutAPictureIsRefusedNamingTheFirstLayerThatShowsIt) {
    picture("two.png", 2, 1);  // two tiles of 1 x 1, whatever a tileset declares
    const std::string grid =
        "<tileset firstgid=\"1\" name=\"grid\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"4\" "
        "columns=\"4\"><image source=\"two.png\" width=\"4\" height=\"1\"/></tileset>";
    const std::string gaps =
        "<tileset firstgid=\"1\" name=\"gaps\" tilewidth=\"1\" tileheight=\"1\"><tile id=\"0\"><image "
        "source=\"two.png\"/></tile><tile id=\"2\"><image source=\"two.png\"/></tile></tileset>";
    struct Case {
        std::string tileset;
        std::vector<std::string> layers;  // csv rows of two cells, one layer each, named a, b, ...
        std::string error;                // empty: the map builds
    };
    const Case cases[] = {
        {grid, {"1,2", "2,0"}, ""},
        {grid, {"1,2", "0,4"}, "layer 'b' uses tile 3 of tileset 'grid', which has no such tile"},
        {grid, {"3,0", "4,0"}, "layer 'a' uses tile 2 of tileset 'grid', which has no such tile"},
        {gaps, {"1,3", "3,1"}, ""},
        {gaps, {"3,1", "1,2"}, "layer 'b' uses tile 1 of tileset 'gaps', which has no such tile"},
    };
    for (const Case& c : cases) {
        std::string xml =
            "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"1\" tileheight=\"1\">" + c.tileset;
        char name = 'a';
        for (const std::string& row : c.layers)
            xml += std::string("<layer name=\"") + name++ + "\" width=\"2\" height=\"1\"><data encoding=\"csv\">" +
                   row + "</data></layer>";
        xml += "</map>";
        SCOPED_TRACE(xml);
        const std::optional<std::string> error = assetErrorOf([&] {
            makeNode<TMXTiledMap>(TmxDocument::parse(std::vector<unsigned char>(xml.begin(), xml.end()), "tiles.tmx"));
        });
        if (c.error.empty())
            EXPECT_EQ(error, std::nullopt);
        else
            EXPECT_THAT(error, Optional(HasSubstr("tiles.tmx: " + c.error)));
    }
}

TEST_F(TmxTest, MissingTilesetImageAndEscapingPathAreRefused) {
    EXPECT_THAT(assetErrorOf([] { TMXTiledMap::create("missing-image.tmx"); }),
                Optional(HasSubstr("missing-image.tmx: image 'nothere.png' of tileset 'gone' cannot be loaded")));
    EXPECT_THAT(assetErrorOf([] { TMXTiledMap::create("escape.tmx"); }),
                Optional(HasSubstr("leaves the assets folder")));
    EXPECT_THAT(assetErrorOf([] { TMXTiledMap::create("bad-template.tmx"); }),
                Optional(HasSubstr("bad-firstgid.tx: <tileset> attribute firstgid=\"one\" is not a number")));
    EXPECT_THAT(assetErrorOf([] { TMXTiledMap::create("absent.tmx"); }),
                Optional(HasSubstr("absent.tmx: file not found")));
}

}  // namespace
