#pragma once
// A drawing backend on the graphics chip: OpenGL ES 2 (so WebGL 1 and 2 as well). Each picture
// goes up to the chip once, the first time it is drawn (and again when its pixels change); a
// frame is one vertex buffer of textured quads, drawn in batches while the texture and blend
// pair stay the same. An upright quad of a big picture drawn with a blend pair that leaves
// the screen as it is under a clear texel is drawn only over the parts of the picture that
// hold anything: the chip blends far fewer pixels of mostly clear layers. It draws what the software renderer draws
// (the same corners, texels sampled nearest, tints and opacity multiplied, the blend pairs of GL with alpha blended
// too), within the rounding of the chip's arithmetic.
//
// The caller owns the context: it is current whenever a GlCanvas function is called, and the
// canvas draws into whatever framebuffer is bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"

namespace engine {

class GlCanvas : public Canvas {
public:
    // Builds the canvas's shader program and buffers in the current context. `ok()` says
    // whether that worked (a context that cannot compile or link reports why in error()).
    GlCanvas();
    ~GlCanvas() override;  // deletes what it made in the context, unless the context was lost
    GlCanvas(const GlCanvas&) = delete;
    GlCanvas& operator=(const GlCanvas&) = delete;

    bool ok() const { return program_ != 0; }
    const char* error() const { return error_; }

    // The framebuffer's size in pixels and the design rectangle it shows (y up).
    void setTarget(int width, int height, Rect area);
    Rect visibleArea() const override { return area_; }

    // A frame: from beginFrame to endFrame quads are only recorded (the textures drawn must
    // stay alive and unchanged until endFrame); endFrame clears to `clearColor`, draws them in
    // order and then makes every pixel's alpha 255, as a window shows the picture. When the
    // frame recorded the very quads of the last one drawn (textures by id and version, corners,
    // texels, tints, blends, the clear colour and the target), endFrame touches nothing and
    // lastFrameChanged() is false: the framebuffer still holds that picture, and a page need
    // not show anything new.
    void beginFrame(Color4B clearColor);
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) override;
    void endFrame();
    bool lastFrameChanged() const { return lastFrameChanged_; }
    // The next frame is drawn even when it is like the last (the framebuffer lost its picture).
    void forgetLastFrame() { drawnValid_ = false; }

    // The context was lost: every name it gave is gone. They are forgotten without being
    // deleted, and nothing is drawn until contextRestored().
    void contextLost();
    // A new context is current: the program and buffers are made again, and every texture goes
    // up again as it is drawn. False (see error()) when the program cannot be built.
    bool contextRestored();

    // Counters for tests and benchmarks: pictures sent to the chip in all (first uploads and
    // refreshes), draw calls of the last drawn frame, textures held on the chip.
    uint64_t uploads() const { return uploads_; }
    size_t drawCallsLastFrame() const { return drawCallsLastFrame_; }
    size_t texturesHeld() const { return textures_.size(); }
    // Quads sent and the framebuffer pixels they cover (overlaps counted again), last frame drawn.
    size_t quadsLastFrame() const { return drawnVertices_.size() / 4; }
    double pixelsFilledLastFrame() const { return pixelsFilledLastFrame_; }

    // The framebuffer's pixels, rows from the top (tests, screenshots).
    Image readPixels() const;

private:
    struct Vertex {
        float x, y;  // framebuffer pixels, y down
        float u, v;  // 0 to 1 across the texture
        uint8_t r, g, b, a;
    };
    struct Batch {
        const Texture* texture;  // null: a plain fill (the white texel)
        uint64_t textureId;
        uint64_t version;
        BlendFunc blend;
        uint32_t firstQuad, quadCount;
        bool operator==(const Batch& o) const {
            return textureId == o.textureId && version == o.version && blend == o.blend && firstQuad == o.firstQuad &&
                   quadCount == o.quadCount;
        }
    };
    struct Uploaded {
        unsigned name = 0;  // the GL texture
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
    };

    struct Shapes;  // where each big picture holds anything (src/shown_cells.h)
    void pushQuad(const Texture* texture, uint64_t id, uint64_t version, BlendFunc blend, const Quad& q);
    // Pushes the parts of q over the picture's shown cells; false when q is to be drawn whole.
    bool pushShownParts(const Texture& texture, uint64_t id, BlendFunc blend, const Quad& q);
    bool build();
    void release();
    unsigned textureFor(const Texture& texture);
    void evictUnused();

    const char* error_ = "";
    unsigned program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
    int texelUniform_ = -1, pixelScaleUniform_ = -1;
    size_t vertexCapacity_ = 0;  // vertices the vertex buffer holds
    bool lost_ = false;

    int width_ = 0, height_ = 0;
    Rect area_{0, 0, 1280, 720};
    bool framing_ = false;
    Color4B frameClear_{0, 0, 0, 255};
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    // What the framebuffer shows: the last frame drawn, by value.
    std::vector<Vertex> drawnVertices_;
    std::vector<Batch> drawnBatches_;
    Color4B drawnClear_{0, 0, 0, 0};
    int drawnWidth_ = 0, drawnHeight_ = 0;
    bool drawnValid_ = false;
    bool lastFrameChanged_ = false;

    std::unordered_map<uint64_t, Uploaded> textures_;
    std::unique_ptr<Shapes> shapes_;
    double pixelsFilled_ = 0, pixelsFilledLastFrame_ = 0;
    uint64_t frame_ = 0;
    uint64_t uploads_ = 0;
    size_t drawCallsLastFrame_ = 0;
};

}  // namespace engine
