#pragma once
// The software renderer: draws the scene graph's quads into an Image on the CPU. Headless runs
// use it for screenshots; tests use it to look at what a scene shows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/canvas.h"
#include "engine/texture.h"

namespace engine {

class SoftwareCanvas : public Canvas {
public:
    // A picture of width x height pixels (row 0 at the top) showing the design rectangle
    // `area` (design units, y up). The default shows the whole 1280 x 720 design area one
    // pixel per unit. Pixels start opaque black.
    explicit SoftwareCanvas(int width = 1280, int height = 720, Rect area = {0, 0, 1280, 720});
    ~SoftwareCanvas() override;
    SoftwareCanvas(SoftwareCanvas&&) noexcept;
    SoftwareCanvas& operator=(SoftwareCanvas&&) noexcept;

    // Fills every pixel with `color` (alpha included). Inside a frame it starts the frame
    // afresh: the quads recorded so far are dropped.
    void clear(Color4B color);

    // A frame: from beginFrame to endFrame quads are only recorded; endFrame draws them in
    // order, with the same result as drawing each at once, but skips every pixel that a
    // later opaque texel (or opaque plain fill) of the frame covers, the clear colour
    // included. NOTE: the textures drawn must stay alive and unchanged until endFrame.
    // Outside a frame, drawQuads draws at once.
    void beginFrame(Color4B clearColor);
    void endFrame();
    // The same, but drawn into a few rows of scratch instead of the canvas's own picture
    // (image() keeps what it had): each band of rows is handed to bandDrawn as soon as it is
    // final, top to bottom, `pixels` its first row (RGBA, `stride` bytes a row) of rows
    // [firstRow, endRow), valid during the call. For a window that copies the frame on into
    // its own surface: the frame's pixels then never leave the cache. Nothing is handed on
    // when the frame is like the last one handed on (see lastFrameChanged).
    using BandDrawn = std::function<void(const uint8_t* pixels, size_t stride, int firstRow, int endRow)>;
    void endFrame(const BandDrawn& bandDrawn);
    // The next frame is drawn even when it is like the last one (a window that lost what it
    // showed draws it again).
    void forgetLastFrame();
    bool inFrame() const { return framing_; }
    // Whether the last endFrame changed the picture. It draws nothing, and this is false, when
    // the frame recorded the very quads of the frame before it (the same textures by id and
    // version, corners, texels, tints and blends, in the same order) with the same clear
    // colour onto the same area, and nothing else touched the picture in between: the picture
    // is already that frame's. A window then need not show it again.
    bool lastFrameChanged() const { return lastFrameChanged_; }

    // Corners are mapped to pixels, then each quad is filled as the two triangles
    // (pos[0], pos[1], pos[2]) and (pos[1], pos[3], pos[2]) (one pass when the quad is a
    // parallelogram). A pixel is covered when its centre lies inside. Texels are sampled
    // nearest, multiplied by the quad colour and blended like GL: result = src * srcFactor
    // + dst * dstFactor per channel (alpha too), clamped. Textures hold straight alpha.
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) override;

    // The design rectangle mapped onto the picture; nodes may skip what lies outside it.
    Rect visibleArea() const override { return area_; }
    void setVisibleArea(Rect area);

    // The picture as of the last quad drawn at once or the last endFrame() into it.
    const Image& image() const { return image_; }
    // Hands the picture over, ending a frame first (the canvas is left with an empty picture of the same size).
    Image takeImage();
    // Sets every pixel's alpha to 255 (ending a frame first), as a window shows the picture.
    void forceOpaque();
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    // Forgets the per-texture row summaries kept to speed up drawing. Entries are keyed by
    // Texture::id() and checked against Texture::version(), so this is only about memory.
    void clearTextureCache();

private:
    struct Scratch;
    void finishFrame(const BandDrawn* bandDrawn);

    Image image_;
    Rect area_;
    bool framing_ = false;
    bool lastFrameChanged_ = false;
    Color4B frameClear_{0, 0, 0, 255};
    // The frame's quads, the last frame's as drawn (to tell an unchanged frame), the scratch
    // kept between frames and, per texture, each row split into runs of transparent, opaque
    // and partly transparent texels, so that drawing skips and copies whole runs.
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace engine
