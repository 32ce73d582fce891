// The one table of screens that the launch, --start and --summary read.

#include "SceneTable.h"
#include "menu_fixture.h"

using gametest::MenuTest;

// Each row's scene runs for one frame and the director is then reset, so no row sees the scene of
// the row before. Start names outside the table, the empty one included, give null.
TEST_F(MenuTest, EveryRowBuildsTheScreenItNames) {
    for (const SceneEntry& entry : sceneTable()) {
        SCOPED_TRACE(entry.startName);
        // Compares addresses, so of two rows sharing a start name at least one fails.
        EXPECT_EQ(findSceneByStartName(entry.startName), &entry);
        engine::Scene* scene = entry.createScene();
        engine::Director::getInstance()->runWithScene(scene);
        ASSERT_EQ(scene->getChildrenCount(), 1u) << "the screen is the scene's only child";
        EXPECT_EQ(screenClassName(scene), entry.className);
        frames(1);
        engine::Director::getInstance()->reset();
    }
    EXPECT_EQ(findSceneByStartName("moon"), nullptr);
    EXPECT_EQ(findSceneByStartName(""), nullptr);
    EXPECT_EQ(screenClassName(engine::Scene::create()), "");
    EXPECT_NE(findSceneByStartName(kLaunchSceneName), nullptr);
}
