#include <algorithm>
#include <cstring>

#include "engine/software_canvas.h"
#include "software/coverage.h"
#include "software/kernels.h"
#include "software/rasterizer.h"

namespace engine {

using raster::Coverage;
using raster::Setup;
using raster::Span;

// A frame's quads, kept until endFrame, and the scratch reused from frame to frame.
struct SoftwareCanvas::Scratch {
    struct Item {
        const Texture* texture;
        Quad quad;
        BlendFunc blend;
    };
    std::vector<Item> items;
    // What the last frame drew, by value: its textures may be gone by the next frame, and one
    // made at the same address is another texture (another id).
    struct Drawn {
        uint64_t textureId;  // 0: a plain fill
        uint64_t version;
        Quad quad;
        BlendFunc blend;
        bool operator==(const Drawn& o) const {
            // Corners and texels bit for bit: equal bits give equal pixels.
            return textureId == o.textureId && version == o.version && blend == o.blend &&
                   std::memcmp(&quad, &o.quad, sizeof quad) == 0;
        }
    };
    std::vector<Drawn> drawn, recorded;
    bool drawnValid = false;    // the picture is exactly `drawn` on drawnClear over drawnArea
    bool drawnInBands = false;  // ... where the picture is the one handed on in bands
    Color4B drawnClear{0, 0, 0, 0};
    Rect drawnArea;
    std::vector<Setup> setups;
    std::vector<uint32_t> setupSpans;  // setup i's spans are spans[setupSpans[i], setupSpans[i + 1])
    // Runs of one quad's spans whose rows do not go up, in drawing order; `next` is the first
    // span not drawn yet.
    struct Segment {
        uint32_t setup, next, end;
        int32_t firstBand, lastBand;  // the bands of its first and last span
    };
    std::vector<Segment> segments;
    // The runs by the band they start in: byBand[bandFirst[b], bandFirst[b + 1]) start in
    // band b; `active` the runs of the band being drawn, in drawing order.
    std::vector<uint32_t> bandFirst, bandFill, byBand, active, merged;
    std::vector<uint8_t> band;    // the rows being drawn, when the frame is handed on in bands
    std::vector<Span> spans;      // the frame's spans, last quad's first
    std::vector<Span> quadSpans;  // one quad's, drawn at once
    Coverage coverage;
    raster::TexelRunCache runs;
};

SoftwareCanvas::SoftwareCanvas(int width, int height, Rect area)
    : image_(std::max(width, 0), std::max(height, 0), Color4B{0, 0, 0, 255}),
      area_(area),
      scratch_(std::make_unique<Scratch>()) {}

SoftwareCanvas::~SoftwareCanvas() = default;
SoftwareCanvas::SoftwareCanvas(SoftwareCanvas&&) noexcept = default;
SoftwareCanvas& SoftwareCanvas::operator=(SoftwareCanvas&&) noexcept = default;

void SoftwareCanvas::clearTextureCache() {
    scratch_->runs.clear();
}

void SoftwareCanvas::clear(Color4B color) {
    if (framing_) {
        scratch_->items.clear();
        frameClear_ = color;
        return;
    }
    scratch_->drawnValid = false;
    raster::fillPixels(image_.rgba.data(), image_.rgba.size() / 4, color);
}

void SoftwareCanvas::setVisibleArea(Rect area) {
    if (framing_) endFrame();  // the recorded quads were meant for the old mapping
    area_ = area;
}

Image SoftwareCanvas::takeImage() {
    if (framing_) endFrame();
    Image out = std::move(image_);
    image_ = Image(out.width, out.height, Color4B{0, 0, 0, 255});
    scratch_->drawnValid = false;
    return out;
}

void SoftwareCanvas::forceOpaque() {
    if (framing_) endFrame();
    image_.forceOpaque();
    // The next frame's own pixels may not be opaque: one like the last is drawn again.
    scratch_->drawnValid = false;
}

void SoftwareCanvas::beginFrame(Color4B clearColor) {
    if (framing_) endFrame();
    scratch_->items.clear();
    frameClear_ = clearColor;
    framing_ = true;
}

void SoftwareCanvas::endFrame() {
    finishFrame(nullptr);
}

void SoftwareCanvas::endFrame(const BandDrawn& bandDrawn) {
    finishFrame(&bandDrawn);
}

void SoftwareCanvas::forgetLastFrame() {
    scratch_->drawnValid = false;
}

void SoftwareCanvas::finishFrame(const BandDrawn* bandDrawn) {
    if (!framing_) return;
    framing_ = false;
    Scratch& s = *scratch_;
    const int W = image_.width, H = image_.height;
    if (W <= 0 || H <= 0) {
        s.items.clear();
        lastFrameChanged_ = false;
        return;
    }
    s.recorded.clear();
    for (const Scratch::Item& item : s.items)
        s.recorded.push_back(
            {item.texture ? item.texture->id() : 0, item.texture ? item.texture->version() : 0, item.quad, item.blend});
    const bool inBands = bandDrawn != nullptr;
    const bool same = s.drawnValid && s.drawnInBands == inBands && s.recorded == s.drawn &&
                      s.drawnClear == frameClear_ && s.drawnArea == area_;
    lastFrameChanged_ = !same;
    if (same) {
        s.items.clear();
        return;
    }
    std::swap(s.recorded, s.drawn);
    s.drawnClear = frameClear_;
    s.drawnArea = area_;
    s.drawnValid = true;
    s.drawnInBands = inBands;
    const raster::Target target{W, H, area_};
    s.setups.clear();
    s.setupSpans.clear();
    s.spans.clear();
    s.coverage.reset(W, H);
    // Last quad first: each keeps only what the quads after it leave uncovered and adds its own
    // opaque pixels to the cover.
    for (auto it = s.items.rbegin(); it != s.items.rend(); ++it) {
        Setup setup;
        const size_t first = s.spans.size();
        if (!raster::rasterizeQuad(target, it->texture, it->quad, it->blend, s.runs, &s.coverage, setup, s.spans))
            continue;
        s.setups.push_back(setup);
        s.setupSpans.push_back(static_cast<uint32_t>(first));
    }
    s.setupSpans.push_back(static_cast<uint32_t>(s.spans.size()));
    // A band of rows at a time, every run's spans in the band in the runs' order: each pixel
    // gets its draws in the frame's order, and the band's pixels stay in the cache from the
    // first quad to the last (and, handed on, for bandDrawn). A band of some 64 KB sits well
    // inside a core's own cache.
    const size_t stride = static_cast<size_t>(W) * 4;
    const int bandRows = static_cast<int>(std::clamp<size_t>((size_t{64} << 10) / stride, 1, H));
    const int bands = (H + bandRows - 1) / bandRows;
    // The quads were gathered last first: drawing them backwards keeps their order. Each
    // quad's spans come in runs going down the picture (one per piece of the quad); the runs
    // are listed by the band they start in, in drawing order within a band.
    s.segments.clear();
    s.bandFirst.assign(static_cast<size_t>(bands) + 1, 0);
    for (size_t q = s.setups.size(); q-- > 0;) {
        for (uint32_t i = s.setupSpans[q], end = s.setupSpans[q + 1]; i < end;) {
            uint32_t j = i + 1;
            while (j < end && s.spans[j].y >= s.spans[j - 1].y) ++j;
            s.segments.push_back(
                {static_cast<uint32_t>(q), i, j, s.spans[i].y / bandRows, s.spans[j - 1].y / bandRows});
            ++s.bandFirst[s.segments.back().firstBand + 1];
            i = j;
        }
    }
    for (int b = 0; b < bands; ++b) s.bandFirst[b + 1] += s.bandFirst[b];
    s.byBand.resize(s.segments.size());
    {
        s.bandFill.assign(s.bandFirst.begin(), s.bandFirst.end() - 1);
        for (uint32_t g = 0; g < s.segments.size(); ++g) s.byBand[s.bandFill[s.segments[g].firstBand]++] = g;
    }
    if (inBands) s.band.resize(static_cast<size_t>(bandRows) * stride);
    s.active.clear();
    for (int b = 0, y0 = 0; b < bands; ++b, y0 += bandRows) {
        const int y1 = std::min(H, y0 + bandRows);
        uint8_t* const band = inBands ? s.band.data() : image_.rgba.data() + static_cast<size_t>(y0) * stride;
        auto row = [&](int y) { return band + static_cast<size_t>(y - y0) * stride; };
        for (int y = y0; y < y1; ++y)
            s.coverage.forUncovered(y, 0, W, [&](int32_t x0, int32_t x1) {
                raster::fillPixels(row(y) + static_cast<size_t>(x0) * 4, static_cast<size_t>(x1 - x0), frameClear_);
            });
        // The runs drawn in this band: those still going from the bands above, and those
        // starting here, merged in drawing order.
        s.merged.clear();
        const uint32_t* starting = s.byBand.data() + s.bandFirst[b];
        const uint32_t* const startingEnd = s.byBand.data() + s.bandFirst[b + 1];
        for (uint32_t g : s.active) {
            while (starting != startingEnd && *starting < g) s.merged.push_back(*starting++);
            if (s.segments[g].lastBand >= b) s.merged.push_back(g);
        }
        s.merged.insert(s.merged.end(), starting, startingEnd);
        std::swap(s.active, s.merged);
        // Each run's texels of the next band are asked for once its spans in this band are
        // drawn: they arrive while the rest of the band is drawn. (Drawn in a window, a frame
        // finds little of its textures in the caches: prefetched, it takes a quarter less time.)
        const int y2 = std::min(H, y1 + bandRows);
        auto prefetch = [&](const Scratch::Segment& g) {
            if constexpr (raster::kPrefetchesTexels) {
                const Setup& setup = s.setups[g.setup];
                if (!setup.prefetch) return;
                for (uint32_t i = g.next; i < g.end && s.spans[i].y < y2; ++i)
                    raster::prefetchTexels(s.spans[i], setup);
            }
        };
        for (uint32_t gi : s.active) {
            Scratch::Segment& g = s.segments[gi];
            const Setup& setup = s.setups[g.setup];
            for (; g.next < g.end && s.spans[g.next].y < y1; ++g.next)
                raster::runSpan(row(s.spans[g.next].y), s.spans[g.next], setup);
            prefetch(g);
        }
        if (b + 1 < bands)
            for (uint32_t i = s.bandFirst[b + 1]; i < s.bandFirst[b + 2]; ++i) prefetch(s.segments[s.byBand[i]]);
        if (inBands) (*bandDrawn)(band, stride, y0, y1);
    }
    s.items.clear();
}

void SoftwareCanvas::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!quads || image_.width <= 0 || image_.height <= 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    if (framing_) {
        for (size_t i = 0; i < count; ++i) scratch_->items.push_back({texture, quads[i], blend});
        return;
    }
    scratch_->drawnValid = false;
    const raster::Target target{image_.width, image_.height, area_};
    uint8_t* const pixels = image_.rgba.data();
    const size_t stride = static_cast<size_t>(image_.width) * 4;
    for (size_t i = 0; i < count; ++i) {
        Setup setup;
        scratch_->quadSpans.clear();
        raster::rasterizeQuad(target, texture, quads[i], blend, scratch_->runs, nullptr, setup, scratch_->quadSpans);
        for (const Span& sp : scratch_->quadSpans) raster::runSpan(pixels + sp.y * stride, sp, setup);
    }
}

}  // namespace engine
