// A long run over every chunk, played by the player bot through the real controls: jumps over
// fires, spikes, rabbits, low birds and gaps, ducks under birds, bridges over the wide gaps.
// Seed 11 builds chunk 1 first (the only place it can come), then 4, 2 and 3.

#include <algorithm>

#include "bot/player_bot.h"
#include "runner_fixture.h"

using namespace engine;
using gametest::RunnerTest;

namespace {
class LongRunTest : public RunnerTest {
protected:
    uint64_t seed() const override { return 11; }
};

int actionsOf(const bot::PlayerBot& player, std::initializer_list<bot::ObstacleKind> kinds) {
    return static_cast<int>(std::count_if(player.actions().begin(), player.actions().end(), [&](const bot::Action& a) {
        return std::find(kinds.begin(), kinds.end(), a.kind) != kinds.end();
    }));
}
}  // namespace

TEST_F(LongRunTest, TheBotRunsOverEveryChunkWithoutDying) {
    startRun();
    bot::PlayerBot player;
    std::vector<int> chunks{game->chunk_index};
    const Node* map = game->chunk_map;
    int frame = 0;
    for (; frame < 30000 && !game->is_game_over; ++frame) {
        ASSERT_TRUE(session->frameWith(player));
        if (game->chunk_map != map) {
            map = game->chunk_map;
            chunks.push_back(game->chunk_index);
        }
    }
    std::string order, last;
    for (int c : chunks) order += std::to_string(c) + " ";
    const auto& lines = Log::instance().lines();
    for (size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i) last += lines[i] + " | ";
    ASSERT_FALSE(game->is_game_over) << "died at frame " << frame << " in chunk " << game->chunk_index << " at x "
                                     << game->hero->getPositionX() - game->chunk_map->getPositionX() << "; chunks "
                                     << order << "; log " << last;
    const std::set<int> seen(chunks.begin(), chunks.end());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4})) << order;
    EXPECT_GT(Gameplay::Miles, 6000);
    using Kind = bot::ObstacleKind;
    EXPECT_GT(actionsOf(player, {Kind::Fire, Kind::Spikes, Kind::Rabbit, Kind::Bird, Kind::Gap, Kind::Step}), 150);
    EXPECT_GT(actionsOf(player, {Kind::DuckBird}), 20);
    EXPECT_GT(actionsOf(player, {Kind::Bridge}), 15);
    EXPECT_GT(Gameplay::gifts, 0);
}
