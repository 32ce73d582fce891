// Every loader must turn a damaged file into an AssetError (or, when the damage happens to
// leave a valid file, a valid result): never a crash, a hang or a read out of bounds. Each
// fixture is cut at 16 points and has a few bytes changed; the test runs under the address
// and undefined-behaviour sanitizers in CI.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/software_canvas.h"
#include "engine/sprite_frame.h"
#include "engine/tmx_map.h"
#include "engine_fixture.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";
// This folder may be absent, so the cases that read it look for their subfolder first and skip
// without it. kFixtures belongs to the source tree and is used without such a check.
const std::string kTestdata = std::string(KAVAROO_TESTDATA_DIR);

// Binary mode keeps each byte as it is on disk. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<unsigned char> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same path is written again and again with copies of different lengths, so a short copy must
// not keep the tail of the one before. The stream closes on return, before a loader opens the
// file.
void writeFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 16 truncated copies and 8 with one byte changed, at places spread over the file.
std::vector<std::vector<unsigned char>> damagedCopies(const std::vector<unsigned char>& good) {
    std::vector<std::vector<unsigned char>> out;
    // The cuts fall at k/17 of the length, so even k = 16 drops something from a non-empty file:
    // 170 bytes give copies of 10, 20 and so on up to 160. Below 17 bytes the first cut rounds
    // down to an empty copy.
    for (size_t k = 1; k <= 16; ++k)
        out.emplace_back(good.begin(), good.begin() + static_cast<long>(good.size() * k / 17));
    const unsigned char replacements[] = {0x00, '<', '"', '9', 0xff, '-', '>', 'A'};
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced. Unsigned
    // arithmetic wraps at 2^32 by definition. The first step gives 3554416254, which is 13884438
    // without its low 8 bits: in a 1000-byte file the byte at index 438 changes.
    uint32_t state = 12345;
    for (unsigned char r : replacements) {
        state = state * 1103515245u + 12345u;
        auto copy = good;
        // An empty file would make this a modulo by zero. The new byte may equal the old one;
        // damageAndLoad accepts such an unharmed copy, because it does not demand an error from
        // each load.
        if (!copy.empty()) copy[(state >> 8) % copy.size()] = r;
        out.push_back(std::move(copy));
    }
    return out;
}

// Works on a copy in a temporary folder, so the source trees are never damaged. The assets root,
// the parsed maps and the sprite frames outlive a test, which is why TearDown restores the one and
// clears the others.
class RobustnessTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = Assets::root();
    }
    void TearDown() override {
        Assets::setRoot(savedRoot_);
        TmxDocument::clearCache();
        SpriteFrameCache::instance().clear();
        EngineTest::TearDown();
    }

    // Copies `tree` to a work folder and makes it the assets root.
    void useCopyOf(const fs::path& tree) {
        // Without an overwrite option fs::copy reports an error for a file that already exists, so
        // an older copy has to go first.
        fs::remove_all(work_);
        fs::copy(tree, work_, fs::copy_options::recursive);
        Assets::setRoot(work_.string());
    }

    // Runs `load` after replacing the asset `name` by each damaged copy; AssetError is fine.
    void damageAndLoad(const std::string& name, const std::function<void()>& load) {
        fs::path path = work_ / name;
        std::vector<unsigned char> good = readFile(path);
        int errors = 0;
        for (const auto& bad : damagedCopies(good)) {
            writeFile(path, bad);
            // An exception of another type is not caught here: it ends the whole test as a
            // failure, with the remaining copies untried.
            try {
                load();
            } catch (const AssetError& e) {
                ++errors;
                EXPECT_FALSE(std::string(e.what()).empty());
            }
        }
        // Later files may depend on this one: a map loaded next must not fail because of a tileset
        // damaged earlier.
        writeFile(path, good);
        EXPECT_GT(errors, 0) << name << ": a cut file must fail somewhere";
    }

    void loadMap(const std::string& map) {
        // Parses the bytes just read instead of calling TmxDocument::load, which shares one
        // document per file: each damaged copy has to be parsed anew.
        auto doc = TmxDocument::parse(Assets::readBytes(map), map);
        TMXTiledMap* node = makeNode<TMXTiledMap>(doc);
        ASSERT_NE(node, nullptr);
        // Parsing alone would not use the values. Drawing a 640 x 640 area and converting each
        // object's x put those that got past the parser to work under the sanitizers.
        SoftwareCanvas canvas(64, 64, Rect(0, 0, 640, 640));
        node->visit(canvas, Affine());
        for (const auto& g : node->getObjectGroups()) {
            for (const Value& o : g->getObjects()) (void)o["x"].asInt();
        }
    }

    void loadParticles(const std::string& plist) {
        ParticleSystemQuad* ps =
            ParticleSystemQuad::createWithDictionary(parsePlist(Assets::readBytes(plist), plist).asValueMap(), plist);
        for (int i = 0; i < 5; ++i) ps->update(1.0f / 60);
        SoftwareCanvas canvas(32, 32, Rect(0, 0, 320, 320));
        ps->visit(canvas, Affine());
    }

    // The maps of the tree that name `file` (a tileset or template) by its file name.
    std::vector<std::string> mapsUsing(const std::string& file) {
        std::vector<std::string> maps;
        std::string base = fs::path(file).filename().string();
        // Searching the raw text for the bare file name finds a map whatever relative path it
        // writes, such as ../sets/tiles.tsx. The walk has no specified order, so callers cannot
        // rely on which map comes first.
        for (const auto& e : fs::recursive_directory_iterator(work_)) {
            if (e.path().extension() != ".tmx") continue;
            auto bytes = readFile(e.path());
            if (std::string(bytes.begin(), bytes.end()).find(base) != std::string::npos) {
                maps.push_back(fs::relative(e.path(), work_).generic_string());
            }
        }
        return maps;
    }

    void damageTree(const fs::path& tree) {
        useCopyOf(tree);
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(work_)) {
            std::string ext = e.path().extension().string();
            if (ext == ".tmx" || ext == ".tsx" || ext == ".tx" || ext == ".plist")
                files.push_back(fs::relative(e.path(), work_).generic_string());
        }
        // A tree that holds nothing to load would damage nothing and pass.
        ASSERT_FALSE(files.empty()) << "no map, tileset, template or property list in " << tree;
        // Directory order differs between systems; sorting keeps the order of the damage and of
        // the failure messages stable.
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) {
            SCOPED_TRACE(f);
            std::string ext = fs::path(f).extension().string();
            if (ext == ".tmx") {
                damageAndLoad(f, [&] { loadMap(f); });
            } else if (ext == ".tsx" || ext == ".tx") {
                // Tilesets and templates are reached only through a map here, so an intact map
                // that names the damaged file does the loading.
                std::vector<std::string> maps = mapsUsing(f);
                ASSERT_FALSE(maps.empty()) << "no map uses " << f;
                damageAndLoad(f, [&] { loadMap(maps.front()); });
            } else if (f.rfind("sheets/", 0) == 0) {
                // A plist whose path starts with sheets/ is a sprite sheet, any other is taken for
                // a particle system. The cache is emptied before each load because a sheet that
                // once loaded is not read again, and the next damaged copy would go unseen.
                damageAndLoad(f, [&] {
                    SpriteFrameCache::instance().clear();
                    SpriteFrameCache::instance().addSpriteFramesWithFile(f);
                });
            } else {
                damageAndLoad(f, [&] { loadParticles(f); });
            }
        }
    }

    std::string savedRoot_;
    // Has to be declared before work_, whose initialiser asks it for its path.
    const testsupport::TempDir temp_{"robust"};
    const fs::path work_ = temp_.path() / "assets";  // made by the case that needs it
};

TEST_F(RobustnessTest, DamagedSampleMapsFailCleanly) {
    if (!fs::is_directory(kTestdata + "/tmx")) GTEST_SKIP() << "shared test data not found at " << kTestdata;
    damageTree(kTestdata + "/tmx");
}

TEST_F(RobustnessTest, DamagedSampleParticleListsFailCleanly) {
    if (!fs::is_directory(kTestdata + "/particles")) GTEST_SKIP() << "shared test data not found at " << kTestdata;
    damageTree(kTestdata + "/particles");
}

// "." or "" where a file belongs names a folder: an AssetError naming the file that says so,
// never the standard library's stream error, which code catching AssetError would miss.
TEST_F(RobustnessTest, FoldersNamedAsAssetsAreAssetErrors) {
    useCopyOf(kFixtures);
    const std::string tileset = "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>";
    auto map = [](const std::string& body) {
        return "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">" + body +
               "</map>";
    };
    const std::string layer = "<layer name=\"l\"><data encoding=\"csv\">1,0</data></layer>";
    struct Case {
        const char* what;
        std::string file, text;
        std::function<void(const std::string&)> load;
    };
    auto loadMapNode = [this](const std::string& f) { loadMap(f); };
    // The last case has no text, so nothing is written for it: sheets is already a folder in the
    // copied fixtures and is itself requested as a picture.
    const Case cases[] = {
        {"tileset", "tmx/dot-tileset.tmx", map("<tileset firstgid=\"1\" source=\".\"/>"), loadMapNode},
        {"tileset image", "tmx/empty-image.tmx",
         map("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"\"/></tileset>" +
             layer),
         loadMapNode},
        {"tile image", "tmx/dot-tile.tmx",
         map("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"0\"><image "
             "source=\".\"/></tile></tileset>" +
             layer),
         loadMapNode},
        {"template", "tmx/dot-template.tmx",
         map(tileset + "<objectgroup name=\"g\"><object template=\".\"/></objectgroup>"), loadMapNode},
        {"sheet texture", "sheets/dot-texture.plist",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>2</integer>"
         "<key>textureFileName</key><string>.</string></dict></dict></plist>",
         [](const std::string& f) { SpriteFrameCache::instance().addSpriteFramesWithFile(f); }},
        {"picture", "sheets", "", [](const std::string& f) { TextureCache::instance().get(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty()) writeFile(work_ / c.file, std::vector<unsigned char>(c.text.begin(), c.text.end()));
        try {
            c.load(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            // Reporting the foreign exception here, instead of letting it escape, names the case
            // and lets the remaining ones run.
            ADD_FAILURE() << "not an AssetError: " << e.what();
        }
    }
    // resize_file needs an existing file, so an empty one is made first and then grown to one byte
    // over the limit.
    std::ofstream(work_ / "huge.png").close();
    fs::resize_file(work_ / "huge.png", Assets::kMaxFileSize + 1);  // sparse: costs no disk
    EXPECT_THROW(
        {
            try {
                Assets::readBytes("huge.png");
            } catch (const AssetError& e) {
                EXPECT_NE(std::string(e.what()).find("huge.png: larger than 67108864 bytes"), std::string::npos);
                // EXPECT_THROW checks only the type. The message is checked inside, and the error
                // must be thrown on for the outer check to see it.
                throw;
            }
        },
        AssetError);
}

TEST_F(RobustnessTest, DamagedOwnFixturesFailCleanly) {
    damageTree(kFixtures);
}

}  // namespace
