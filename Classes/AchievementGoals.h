#pragma once
// How far the player is towards each of the game's achievements, from the game's own totals:
// the best run for the distance ones, the rabbits stomped and the berries taken. The local
// achievements screen shows it ("104 / 200 MILES"); the launch hands it to the service.

#include <optional>
#include <string>

#include "gpg/backend.h"

// The progress towards the achievement `id`; none for an id the game does not have.
std::optional<gpg::AchievementProgress> achievement_progress(const std::string& id);
