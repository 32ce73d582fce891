// The software frame copied into the window's surface: every pixel lands where the screen lies,
// opaque, in the surface's own format (SDL's converter is the reference), clipped to the
// surface, and the pixels around it (the bars) are left alone, also when the picture's rows
// come a band at a time.

#include "window_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct Placement {
    int x, y;
};

TEST(CopyToSurface, LandsConvertedOpaqueAndClipped) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XBGR8888,
                              SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565,   SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_BGRA8888};
    const Placement placements[] = {{2, 1}, {-2, 3}, {5, -1}, {0, 0}};
    // The picture's rows copied: all at once, a band at a time (as a window does while the
    // frame is drawn), one band alone.
    struct Rows {
        const char* what;
        std::vector<std::pair<int, int>> bands;
    };
    const Rows rowSets[] = {{"whole", {{0, 3}}}, {"in bands", {{0, 2}, {2, 3}}}, {"middle row", {{1, 2}}}};
    // 5 x 3 pixels, every channel different, alpha from clear to opaque.
    engine::Image picture(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y,
                             {static_cast<uint8_t>(40 * x + 7), static_cast<uint8_t>(70 * y + 11),
                              static_cast<uint8_t>(200 - 13 * x - 30 * y), static_cast<uint8_t>(60 * x)});
    for (Uint32 format : formats) {
        for (const Placement at : placements) {
            for (const Rows& rows : rowSets) {
                SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " at " + std::to_string(at.x) + "," +
                             std::to_string(at.y) + ", " + rows.what);
                SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 0, format);
                ASSERT_NE(surface, nullptr) << SDL_GetError();
                const int bytes = surface->format->BytesPerPixel;
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 1, 2, 3));
                std::vector<uint8_t> bar(static_cast<size_t>(bytes));
                std::memcpy(bar.data(), surface->pixels, bar.size());

                if (rows.bands.size() == 1 && rows.bands[0] == std::pair{0, picture.height}) {
                    desktop::copyToSurface(picture, surface, at.x, at.y);
                } else {
                    const size_t stride = static_cast<size_t>(picture.width) * 4;
                    for (auto [first, end] : rows.bands)
                        desktop::copyRowsToSurface(picture.rgba.data() + first * stride, stride, picture.width, first,
                                                   end, surface, at.x, at.y);
                }
                auto copied = [&](int row) {
                    for (auto [first, end] : rows.bands)
                        if (row >= first && row < end) return true;
                    return false;
                };

                for (int y = 0; y < surface->h; ++y) {
                    for (int x = 0; x < surface->w; ++x) {
                        const int px = x - at.x, py = y - at.y;
                        std::vector<uint8_t> want = bar;
                        if (px >= 0 && px < picture.width && py >= 0 && py < picture.height && copied(py)) {
                            engine::Color4B c = picture.pixel(px, py);
                            const uint8_t rgba[4] = {c.r, c.g, c.b, 255};
                            SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGBA32, rgba, 4, format, want.data(), bytes);
                        }
                        const uint8_t* got = static_cast<const uint8_t*>(surface->pixels) +
                                             static_cast<size_t>(y) * surface->pitch + static_cast<size_t>(x) * bytes;
                        EXPECT_EQ(std::vector<uint8_t>(got, got + bytes), want) << "pixel " << x << "," << y;
                    }
                }
                SDL_FreeSurface(surface);
            }
        }
    }
}

}  // namespace
