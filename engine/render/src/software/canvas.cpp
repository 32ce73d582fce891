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
    bool drawnValid = false;  // the picture is exactly `drawn` on drawnClear over drawnArea
    Color4B drawnClear{0, 0, 0, 0};
    Rect drawnArea;
    std::vector<Setup> setups;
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
    const bool same = s.drawnValid && s.recorded == s.drawn && s.drawnClear == frameClear_ && s.drawnArea == area_;
    lastFrameChanged_ = !same;
    if (same) {
        s.items.clear();
        return;
    }
    std::swap(s.recorded, s.drawn);
    s.drawnClear = frameClear_;
    s.drawnArea = area_;
    s.drawnValid = true;
    const raster::Target target{W, H, area_};
    s.setups.clear();
    s.spans.clear();
    s.coverage.reset(W, H);
    // Last quad first: each keeps only what the quads after it leave uncovered and adds its own
    // opaque pixels to the cover.
    for (auto it = s.items.rbegin(); it != s.items.rend(); ++it) {
        Setup setup;
        const size_t first = s.spans.size();
        if (!raster::rasterizeQuad(target, it->texture, it->quad, it->blend, s.runs, &s.coverage, setup, s.spans))
            continue;
        const auto setupIndex = static_cast<uint32_t>(s.setups.size());
        s.setups.push_back(setup);
        for (size_t i = first; i < s.spans.size(); ++i) s.spans[i].setup = setupIndex;
    }
    uint8_t* const pixels = image_.rgba.data();
    const size_t stride = static_cast<size_t>(W) * 4;
    for (int y = 0; y < H; ++y)
        s.coverage.forUncovered(y, 0, W, [&](int32_t b, int32_t e) {
            raster::fillPixels(pixels + y * stride + static_cast<size_t>(b) * 4, static_cast<size_t>(e - b),
                               frameClear_);
        });
    // The spans were gathered last quad first: drawing them backwards keeps the quads' order.
    for (auto it = s.spans.rbegin(); it != s.spans.rend(); ++it)
        raster::runSpan(pixels, stride, *it, s.setups[it->setup]);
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
        for (const Span& sp : scratch_->quadSpans) raster::runSpan(pixels, stride, sp, setup);
    }
}

}  // namespace engine
