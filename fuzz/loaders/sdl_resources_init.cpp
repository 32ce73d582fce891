// Every loader target decodes pictures and lays out labels as the game's programs do: the
// resources' SDL backend installed before the first input.

#include "engine/sdl_resources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::installSdlResources();
    return 0;
}
