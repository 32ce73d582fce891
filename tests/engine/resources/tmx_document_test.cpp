// Reading map files: layer encodings, limits, bad files, the shared sample maps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/tmx_map.h"
#include "tmx_fixture.h"

using namespace engine;

namespace {

using enginetest::assetErrorOf;
using enginetest::subst;
using enginetest::TmxTest;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Optional;

TEST_F(TmxTest, DocumentIsParsedOnceAndShared) {
    auto a = TmxDocument::load("small.tmx");
    auto b = TmxDocument::load("./small.tmx");
    // Compares addresses: the two spellings of the path must lead to the same document, not to
    // equal copies.
    EXPECT_EQ(a.get(), b.get());
    TMXTiledMap* m1 = TMXTiledMap::create("small.tmx");
    TMXTiledMap* m2 = TMXTiledMap::create("small.tmx");
    EXPECT_EQ(&m1->document(), &m2->document());
    ASSERT_EQ(a->tilesets.size(), 2u);
    EXPECT_EQ(a->tilesets[0].source, "tiles.tsx");
    EXPECT_EQ(a->tilesets[0].margin, 1);
    EXPECT_EQ(a->tilesets[0].spacing, 1);
    // With a margin and a spacing of 1 and tiles of 8, the grid advances by 9. Tile 3 is in column
    // 1 of row 1, so both coordinates are 1 + 9 = 10.
    EXPECT_EQ(a->tilesets[0].gridRect(3), Rect(10, 10, 8, 8));
}

TEST_F(TmxTest, BadMapsGiveErrorsNamingFileAndReason) {
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    };
    // Builds a valid map of two cells around the body, so that a case adds a single fault. It
    // names an external tileset, which lets subst swap the tileset's path or firstgid for a bad
    // one.
    auto map = [](const std::string& body, const std::string& attrs = "") {
        return "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"" + attrs +
               ">" + "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>" + body + "</map>";
    };
    // Two cells of four bytes each: binary data must come to exactly 8 bytes, and CSV data to
    // exactly 2 numbers.
    auto layer = [&](const std::string& data) {
        return map("<layer name=\"l\" width=\"2\" height=\"1\">" + data + "</layer>");
    };
    // The limits are hit exactly. Two layers of 4096 x 2048 make 16777216 cells, which is still
    // allowed, and the single cell of the third goes over; none of them has data, so a count made
    // after reading would report missing data instead. The huge tileset has 65536 * 65536 =
    // 4294967296 tiles, which would wrap to 0 in 32 bits. With firstgid 5, gid 1 lies below the
    // only tileset.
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
        // The map is parsed from memory, and inline.tmx serves only as its name. The loose match
        // on .t below accepts a .tsx name too, because a missing tileset is reported under its own
        // name, gone.tsx.
        std::vector<unsigned char> bytes(c.xml.begin(), c.xml.end());
        // It names the file.
        EXPECT_THAT(assetErrorOf([&] { TmxDocument::parse(bytes, "inline.tmx"); }),
                    Optional(AllOf(HasSubstr(c.reason), HasSubstr(".t"))));
    }
}

TEST_F(TmxTest, EveryLayerEncodingGivesTheSameTiles) {
    useTestdata();
    // A skip raised inside a helper returns only from that helper, so the test has to stop by
    // itself.
    if (IsSkipped()) return;
    auto reference = TmxDocument::load("orthogonal-outside.tmx");
    ASSERT_EQ(reference->layers.size(), 2u);
    int flipped = 0;
    for (const auto& layer : reference->layers) {
        for (uint32_t g : layer.gids) flipped += (g & tmx::kFlipHorizontal) != 0;
    }
    // Shows that the reference holds flipped tiles at all. Without them the comparisons below
    // would say nothing about whether the flip bits, stored in the gids, survive each encoding.
    EXPECT_EQ(flipped, 51);
    for (const char* file :
         {"orthogonal-outside.tiled182-csv.tmx", "orthogonal-outside.tiled182-base64.tmx",
          "orthogonal-outside.tiled182-base64-gzip.tmx", "orthogonal-outside.tiled182-base64-zstd.tmx"}) {
        SCOPED_TRACE(file);
        auto doc = TmxDocument::load(file);
        // A fatal check, because the loop indexes both lists by the same number.
        ASSERT_EQ(doc->layers.size(), reference->layers.size());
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
    // An expected error names the map first, then the picture and the tileset that need it, so
    // that a missing picture can be traced from the message alone.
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
        // Creates the node and does not just load the document, because a missing picture shows
        // only here: desert.tmx reads well as a document, as SampleMapDetails relies on, but
        // cannot become a map.
        const std::optional<std::string> error = assetErrorOf([&] { TMXTiledMap::create(c.file); });
        // The first character of an empty string is the terminating zero, so this is false for
        // maps that must load. For those, nullopt says that no AssetError was thrown.
        if (*c.error) {
            EXPECT_THAT(error, Optional(HasSubstr(c.error)));
        } else {
            EXPECT_EQ(error, std::nullopt);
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
    // With 8 columns, tile 9 is in column 1 of row 1; a margin of 1 and a step of 32 + 1 put it at
    // 34 both ways.
    EXPECT_EQ(desert->tilesets[0].gridRect(9), Rect(34, 34, 32, 32));

    auto island = TmxDocument::load("rpg/island.tmx");
    int vd = 0;
    for (const auto& l : island->layers) {
        // Masking all flag bits before comparing counts only tiles flipped vertically and
        // diagonally and in no other way; testing the two bits alone would also count tiles with a
        // further flag.
        for (uint32_t g : l.gids) vd += (g & tmx::kFlagMask) == (tmx::kFlipVertical | tmx::kFlipDiagonal);
    }
    EXPECT_EQ(vd, 4);
    TMXTiledMap* knight = TMXTiledMap::create("sticker-knight/map/sandbox.tmx");
    int heroes = 0;
    for (const auto& g : knight->getObjectGroups()) {
        // The test for the key comes first, so the name is read only from objects that have one.
        // Each match adds 1.
        for (const Value& o : g->getObjects()) heroes += o.asValueMap().count("name") && o["name"].asString() == "hero";
    }
    EXPECT_EQ(heroes, 1) << "template names reach their instances";

    TMXTiledMap* outside = TMXTiledMap::create("orthogonal-outside.tmx");
    ValueMap start = outside->getObjectGroup("Objects")->getObject("player-start");
    // Point at Tiled (192, 160) on a map 31 tiles of 16 high: y = 496 - 160.
    EXPECT_EQ(start["x"].asInt(), 192);
    EXPECT_EQ(start["y"].asInt(), 336);
    ValueMap maggots = outside->getObjectGroup("Objects")->getObject("maggots");
    // For an object with a height, y is that of its bottom edge, counted from the bottom of the
    // map, so its top and its height both come off: 496 - 74 - 99 = 323.
    EXPECT_EQ(maggots["y"].asInt(), 496 - 74 - 99);
}

}  // namespace
