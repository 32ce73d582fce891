// The background rows: their steps while the pedal is held and their strict wrap.

#include "engine/actions.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

TEST_F(RunnerTest, BackgroundRowsMoveAtTheirStepsAndWrapStrictly) {
    startRun();
    holdPedal();
    frames(10);
    const float expected[6] = {0, -3, 0, -5, -7, -9};
    for (int row = 0; row < 6; ++row) {
        EXPECT_NEAR(game->bg_tiles[row][0]->getPositionX(), expected[row], 1e-3) << "row " << row + 1;
        EXPECT_NEAR(game->bg_tiles[row][2]->getPositionX(), 2560 + expected[row], 1e-3) << "row " << row + 1;
    }
    EXPECT_NEAR(game->front_tiles[0]->getPositionX(), -10, 1e-4);

    // A front tile reaching exactly -1280 stays; at -1281 it goes behind the last one.
    Sprite* const* front = game->front_tiles;
    front[0]->setPositionX(-1279);
    front[1]->setPositionX(1);
    front[2]->setPositionX(1281);
    frames(1);
    EXPECT_FLOAT_EQ(front[0]->getPositionX(), -1280);
    frames(1);
    EXPECT_FLOAT_EQ(front[0]->getPositionX(), 1279 + 1280);
    EXPECT_FLOAT_EQ(front[1]->getPositionX(), -1);

    // Row 6 keeps its picture order: after the first tile wraps, bg7, bg8, bg6 from the left.
    Sprite* const* row6 = game->bg_tiles[5];
    row6[0]->setPositionX(-1280.5f);
    row6[1]->setPositionX(-0.5f);
    row6[2]->setPositionX(1279.5f);
    frames(1);
    std::vector<std::pair<float, std::string>> order;
    for (int i = 0; i < 3; ++i) order.emplace_back(row6[i]->getPositionX(), row6[i]->getPictureName());
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order[0].second, "bg7.png");
    EXPECT_EQ(order[1].second, "bg8.png");
    EXPECT_EQ(order[2].second, "bg6.png");
    EXPECT_NEAR(order[1].first - order[0].first, 1280, 1e-3);
    EXPECT_NEAR(order[2].first - order[1].first, 1280, 1e-3);
}
