#pragma once
// Writing pictures as PNG quickly: bands of rows filtered and handed to zlib at its fastest
// level side by side on worker threads. Screenshots are written while a run goes on, so speed
// matters more than the last percent of file size.

#include <string>

#include "engine/texture.h"

namespace engine {

// Writes `image` as an 8-bit RGBA PNG; throws AssetError naming `path` on failure.
void writePng(const Image& image, const std::string& path);

// The bands (one a thread) a picture of `height` rows is written in: one per 64 rows, at most
// one per core the program may use, and at most 8; one without background threads.
int pngBands(int height);

}  // namespace engine
