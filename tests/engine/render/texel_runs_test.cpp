// A texture's rows summarised as runs for drawing: the runs of a row cover it from end to end,
// an opaque or clear run holds only such texels, and every long enough stretch of opaque or
// clear texels is found, wherever it starts and ends against the four texels looked at at once;
// the four-at-a-time scan (SSE2 on x86-64, NEON on ARM64) stops where the one-at-a-time scan does.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "software/rasterizer.h"

namespace {

using engine::raster::RunKind;
using engine::raster::TexelRuns;

RunKind kindOf(uint8_t alpha) {
    return alpha == 0 ? RunKind::Transparent : alpha == 255 ? RunKind::Opaque : RunKind::Blended;
}

TEST(TexelRuns, RunsCoverEachRowAndFindEveryLongStretch) {
    std::mt19937 rng(5);
    for (int width : {1, 3, 4, 37, 300}) {
        SCOPED_TRACE(width);
        engine::Image img(width, 40);
        // Stretches of one alpha of every length from 1 to 150, blended ones of mixed alphas.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < width;) {
                const int kind = static_cast<int>(rng() % 3), length = 1 + static_cast<int>(rng() % 150);
                for (int i = 0; i < length && x < width; ++i, ++x) {
                    const uint8_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(1 + rng() % 254);
                    img.setPixel(x, y, {10, 20, 30, alpha});
                }
            }
        const engine::Texture texture("runs", img);
        TexelRuns runs;
        runs.build(texture);
        ASSERT_EQ(runs.first.size(), static_cast<size_t>(img.height) + 1);
        for (int y = 0; y < img.height; ++y) {
            SCOPED_TRACE(y);
            std::vector<RunKind> kindAt(static_cast<size_t>(width));
            int x = 0;
            for (uint32_t i = runs.first[y]; i < runs.first[y + 1]; ++i) {
                const TexelRuns::Run& r = runs.runs[i];
                ASSERT_EQ(r.begin, x) << "runs follow each other without gaps";
                ASSERT_GT(r.end, r.begin);
                if (i > runs.first[y]) {
                    EXPECT_NE(r.kind, runs.runs[i - 1].kind) << "neighbours of a kind are one run";
                }
                for (int p = r.begin; p < r.end; ++p) {
                    kindAt[static_cast<size_t>(p)] = r.kind;
                    if (r.kind != RunKind::Blended) {
                        EXPECT_EQ(kindOf(img.pixel(p, y).a), r.kind) << p;
                    }
                }
                x = r.end;
            }
            EXPECT_EQ(x, width);
            // Every long enough stretch of opaque or clear texels in a row is drawn as such.
            for (int begin = 0; begin < width;) {
                const RunKind kind = kindOf(img.pixel(begin, y).a);
                int end = begin;
                while (end < width && kindOf(img.pixel(end, y).a) == kind) ++end;
                const int longEnough = kind == RunKind::Opaque        ? TexelRuns::kShortestOpaque
                                       : kind == RunKind::Transparent ? TexelRuns::kShortestTransparent
                                                                      : 1;
                if (end - begin >= longEnough) {
                    for (int p = begin; p < end; ++p) EXPECT_EQ(kindAt[static_cast<size_t>(p)], kind) << p;
                }
                begin = end;
            }
        }
    }
}

TEST(TexelRuns, TheFourAtATimeScanStopsWhereTheOneAtATimeScanDoes) {
    // A stretch of one kind from `from` to `stop`, then one texel of `next` alpha; alphas just
    // inside each kind's bounds, so that a scan that tests the wrong bits or bounds shows.
    const struct {
        RunKind kind;
        uint8_t inside, next;
    } cases[] = {
        {RunKind::Opaque, 255, 254},   {RunKind::Opaque, 255, 0},      {RunKind::Opaque, 255, 1},
        {RunKind::Transparent, 0, 1},  {RunKind::Transparent, 0, 255}, {RunKind::Transparent, 0, 128},
        {RunKind::Blended, 1, 0},      {RunKind::Blended, 254, 255},   {RunKind::Blended, 128, 0},
        {RunKind::Blended, 0x7f, 255},
    };
    std::vector<uint8_t> buffer(4 * 48 + 4);
    for (const auto& c : cases)
        for (size_t offset : {0, 1, 2, 3})  // where the row starts against a 4-byte boundary
            for (int width = 0; width <= 40; ++width)
                for (int from = 0; from < std::min(width, 6); ++from)
                    for (int stop = from; stop <= width; ++stop) {
                        SCOPED_TRACE(testing::Message()
                                     << "kind " << int(c.kind) << ", next alpha " << int(c.next) << ", offset "
                                     << offset << ", width " << width << ", from " << from << ", stop " << stop);
                        uint8_t* row = buffer.data() + offset;
                        for (int x = 0; x < width; ++x) {
                            // Colour bytes that look like alphas of every kind: only the alpha counts.
                            row[4 * x] = 0, row[4 * x + 1] = 255, row[4 * x + 2] = static_cast<uint8_t>(x);
                            row[4 * x + 3] = x < stop ? c.inside : c.next;
                        }
                        // Past the row, a texel of the same kind that must not be read as part of it.
                        row[4 * width + 3] = c.inside;
                        const int expected = stop;
                        ASSERT_EQ(engine::raster::endOfKind(row, from, width, c.kind), expected);
                        ASSERT_EQ(engine::raster::endOfKindPixelwise(row, from, width, c.kind), expected);
                    }
}

}  // namespace
