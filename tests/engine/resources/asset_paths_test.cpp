// Asset names to paths: plain names are joined to the root as they are, other names are
// normalised first, and a name that leaves the assets folder is refused.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets.h"

using namespace engine;

namespace {

class AssetPathsTest : public ::testing::Test {
protected:
    void TearDown() override { Assets::setRoot(KAVAROO_ASSETS_DIR); }
};

TEST_F(AssetPathsTest, NamesResolveInsideTheRoot) {
    struct Case {
        const char* root;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"assets", "coin.png", "assets/coin.png"},
        {"assets", "taptotouch/12.png", "assets/taptotouch/12.png"},
        {"assets/", "coin.png", "assets/coin.png"},
        {"", "coin.png", "coin.png"},
        {"/abs/assets", "a.b/c..d/.e", "/abs/assets/a.b/c..d/.e"},
        {"assets", "a//b.png", "assets/a/b.png"},
        {"assets", "./a.png", "assets/a.png"},
        {"assets", "a/./b.png", "assets/a/b.png"},
        {"assets", "a/x/../b.png", "assets/a/b.png"},
        {"assets", "a/..", "assets/."},
        {"assets", "dir/", "assets/dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " + " + c.name);
        Assets::setRoot(c.root);
        EXPECT_EQ(Assets::resolve(c.name), c.path);
    }
}

TEST_F(AssetPathsTest, NamesLeavingTheRootAreRefused) {
    Assets::setRoot("assets");
    for (const char* name : {"", "..", "../x.png", "a/../../x.png", "/etc/passwd", "a/b/../../.."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Assets::resolve(name), AssetError);
        EXPECT_FALSE(Assets::exists(name));
    }
}

}  // namespace
