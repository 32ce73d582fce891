#include "Homepage.h"

int32_t Homepage::sound_flag = 0;
engine::UserDefault* Homepage::def = nullptr;
