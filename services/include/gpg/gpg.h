#pragma once
// The Play Games stand-in.

#include "gpg/android_support.h"
#include "gpg/backend.h"
#include "gpg/game_services.h"
#include "gpg/platform_configuration.h"
#include "gpg/player.h"
#include "gpg/types.h"
