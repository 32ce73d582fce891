#pragma once
// The window's drawing backend: quads through an SDL_Renderer (SDL_RenderGeometry), batched
// while the texture and blend pair stay the same. The desktop program owns the window and the
// renderer; this canvas only draws with it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class GLView;

class SdlCanvas : public Canvas {
public:
    // `renderer` is not owned and must outlive the canvas. The mapping starts as one window
    // pixel a design unit with design (0, 0) at the window's bottom-left corner of a 720-pixel
    // tall window; call setView or setMapping before drawing.
    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;  // destroys the SDL textures it uploaded
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Design units to window pixels: window = origin + pixelsPerUnit * (x, -y), where origin
    // is the window pixel (top left, y down) of design point (0, 0).
    void setMapping(float pixelsPerUnit, Vec2 designOriginInWindow);
    // The mapping of a view: its scale and where it puts design (0, 0).
    void setView(const GLView& view);
    // Linear filtering when textures are magnified or shrunk (default: nearest, like the
    // software renderer). Applies to textures uploaded from then on.
    void setSmoothScaling(bool smooth) { smooth_ = smooth; }

    // Starts a frame: clears the whole render target to `color`.
    void beginFrame(Color4B color);
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) override;
    // Submits the quads gathered so far (needed before drawing with SDL directly).
    void flush();
    // Submits what is left and forgets textures unused for a while; the caller then presents.
    void endFrame();

    // The design rectangle that the renderer's viewport shows under the mapping (positions
    // are relative to the viewport, as SDL draws them).
    Rect visibleArea() const override;

    // Geometry submissions (batches) of the last finished frame.
    size_t submitsLastFrame() const { return submitsLastFrame_; }
    size_t cachedTextures() const { return textures_.size(); }
    // Drops the uploaded copy of one texture (by Texture::id()) or of all.
    void releaseTexture(uint64_t textureId);
    void clearTextureCache();

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0;
        int height = 0;
        uint64_t lastUsedFrame = 0;
    };
    Uploaded* upload(const Texture& texture);
    int blendModeFor(BlendFunc blend);  // an SDL_BlendMode, or -1: draws nothing

    SDL_Renderer* renderer_;
    float scale_ = 1;
    Vec2 origin_{0, 720};
    bool smooth_ = false;

    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    BlendFunc batchBlend_;

    std::unordered_map<uint64_t, Uploaded> textures_;
    struct BlendChoice {
        BlendFunc blend;
        int mode;
    };
    std::vector<BlendChoice> blendChoices_;
    uint64_t frame_ = 0;
    size_t submits_ = 0;
    size_t submitsLastFrame_ = 0;
};

}  // namespace engine
