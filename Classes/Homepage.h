#pragma once
// The home menu's statics that the whole game reads. The menu scene itself is built on these.

#include <cstdint>

#include "engine/user_default.h"

class Homepage {
public:
    // 0: sound on, 1: sound off. Every sound the game plays is played only while it is 0.
    static int32_t sound_flag;
    // The stored settings, as the home menu keeps them.
    static engine::UserDefault* def;
};
