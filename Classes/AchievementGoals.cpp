#include "AchievementGoals.h"

#include <algorithm>
#include <cstdint>

#include "Gameplay.h"
#include "engine/user_default.h"
#include "services/deployment.h"

namespace {
// Each unlock's threshold as the result screen tests it (more than 199 miles: 200), and the
// total it counts.
struct Goal {
    const char* id;
    uint64_t goal;
    const char* unit;
    const char* storedKey;  // the total's stored setting
};
constexpr Goal kGoals[] = {
    {ACH_MILES_200, 200, "MILES", Gameplay::kBestKey},   {ACH_MILES_1000, 1000, "MILES", Gameplay::kBestKey},
    {ACH_MILES_3000, 3000, "MILES", Gameplay::kBestKey}, {ACH_RABBITS_150, 150, "RABBITS", "Rabbitkilled"},
    {ACH_GIFTS_5000, 5000, "BERRIES", "cheerys"},
};
}  // namespace

std::optional<gpg::AchievementProgress> achievement_progress(const std::string& id) {
    for (const Goal& g : kGoals) {
        if (id != g.id) continue;
        const int32_t total = engine::UserDefault::getInstance()->getIntegerForKey(g.storedKey, 0);
        return gpg::AchievementProgress{static_cast<uint64_t>(std::max(0, total)), g.goal, g.unit};
    }
    return std::nullopt;
}
