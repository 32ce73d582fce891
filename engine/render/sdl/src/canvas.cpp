#include <SDL.h>

#include <cstddef>

#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "engine/view.h"

namespace engine {

namespace {

// Textures not drawn for this many frames (10 s at 60 per second) give back their copy.
constexpr uint64_t kEvictAfterFrames = 600;

SDL_BlendFactor sdlFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcColor:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DstColor:
            return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

// SDL's built-in modes for the pairs whose colour channels they compute exactly (the window's
// own alpha never shows, so their alpha formulas do not matter). Every renderer has these.
bool standardMode(BlendFunc b, SDL_BlendMode& out) {
    using F = BlendFactor;
    if (b == BlendFunc::ALPHA) {
        out = SDL_BLENDMODE_BLEND;
    } else if (b == BlendFunc::ADDITIVE) {
        out = SDL_BLENDMODE_ADD;
    } else if (b == BlendFunc{F::One, F::Zero}) {
        out = SDL_BLENDMODE_NONE;
    } else if (b == BlendFunc{F::DstColor, F::Zero} || b == BlendFunc{F::Zero, F::SrcColor}) {
        out = SDL_BLENDMODE_MOD;
    } else if (b == BlendFunc{F::DstColor, F::OneMinusSrcAlpha}) {
        out = SDL_BLENDMODE_MUL;
    } else {
        return false;
    }
    return true;
}

// The built-in mode that looks most like a pair, for renderers that refuse custom modes (SDL's
// software renderer, for one): anything that keeps the destination whole and adds to it
// becomes additive, anything multiplying by the destination becomes modulate, the rest the
// normal blend.
SDL_BlendMode nearestStandardMode(BlendFunc b) {
    using F = BlendFactor;
    if (b.dst == F::One) return SDL_BLENDMODE_ADD;
    if (b.src == F::DstColor || b.dst == F::SrcColor) return SDL_BLENDMODE_MOD;
    if (b.src == F::One && b.dst == F::Zero) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlCanvas::~SdlCanvas() {
    clearTextureCache();
}

void SdlCanvas::setMapping(float pixelsPerUnit, Vec2 designOriginInWindow) {
    flush();  // quads gathered so far keep the mapping they were drawn with
    scale_ = pixelsPerUnit;
    origin_ = designOriginInWindow;
}

void SdlCanvas::setView(const GLView& view) {
    setMapping(view.getScale(), view.designToWindow({0, 0}));
}

void SdlCanvas::beginFrame(Color4B color) {
    vertices_.clear();
    indices_.clear();
    submits_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

void SdlCanvas::endFrame() {
    flush();
    submitsLastFrame_ = submits_;
    submits_ = 0;
    ++frame_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsedFrame > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

Rect SdlCanvas::visibleArea() const {
    // The viewport: the whole target, or the part of the window given to the screen.
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(renderer_, &viewport);
    const int w = viewport.w, h = viewport.h;
    if (w <= 0 || h <= 0 || !(scale_ > 0)) return {0, 0, 1280, 720};
    // Viewport x = ox + s * x and y = oy - s * y, solved for the window's corners.
    float x0 = -origin_.x / scale_;
    float y0 = (origin_.y - static_cast<float>(h)) / scale_;
    return {x0, y0, static_cast<float>(w) / scale_, static_cast<float>(h) / scale_};
}

void SdlCanvas::releaseTexture(uint64_t textureId) {
    auto it = textures_.find(textureId);
    if (it == textures_.end()) return;
    if (it->second.texture == batchTexture_) flush();
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

void SdlCanvas::clearTextureCache() {
    flush();
    for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.texture);
    textures_.clear();
}

SdlCanvas::Uploaded* SdlCanvas::upload(const Texture& texture) {
    auto it = textures_.find(texture.id());
    if (it != textures_.end() && it->second.version == texture.version()) {
        it->second.lastUsedFrame = frame_;
        return &it->second;
    }
    const Image& img = texture.image();
    if (img.width <= 0 || img.height <= 0) return nullptr;
    Uploaded* entry = it != textures_.end() ? &it->second : nullptr;
    // Quads gathered with the old pixels must show them.
    if (entry && entry->texture == batchTexture_) flush();
    if (entry && (entry->width != img.width || entry->height != img.height)) {
        SDL_DestroyTexture(entry->texture);
        entry->texture = nullptr;
    }
    if (!entry || !entry->texture) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        if (!t) {
            log("SdlCanvas: cannot upload picture %s (%dx%d): %s", texture.name().c_str(), img.width, img.height,
                SDL_GetError());
            if (entry) textures_.erase(it);
            return nullptr;
        }
        SDL_SetTextureScaleMode(t, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        entry = &textures_[texture.id()];
        entry->texture = t;
        entry->width = img.width;
        entry->height = img.height;
    }
    SDL_UpdateTexture(entry->texture, nullptr, img.rgba.data(), img.width * 4);
    entry->version = texture.version();
    entry->lastUsedFrame = frame_;
    return entry;
}

int SdlCanvas::blendModeFor(BlendFunc blend) {
    for (const BlendChoice& c : blendChoices_)
        if (c.blend == blend) return c.mode;
    int mode;
    SDL_BlendMode standard;
    if (blend == BlendFunc{BlendFactor::Zero, BlendFactor::One}) {
        mode = -1;  // leaves the destination as it is
    } else if (standardMode(blend, standard)) {
        mode = standard;
    } else {
        // The renderer says whether it takes a custom mode when one is set; try it on the
        // draw blend mode (the mode of untextured geometry) and keep the answer.
        SDL_BlendMode custom =
            SDL_ComposeCustomBlendMode(sdlFactor(blend.src), sdlFactor(blend.dst), SDL_BLENDOPERATION_ADD,
                                       sdlFactor(blend.src), sdlFactor(blend.dst), SDL_BLENDOPERATION_ADD);
        SDL_BlendMode previous;
        SDL_GetRenderDrawBlendMode(renderer_, &previous);
        if (SDL_SetRenderDrawBlendMode(renderer_, custom) == 0) {
            mode = custom;
            SDL_SetRenderDrawBlendMode(renderer_, previous);
        } else {
            // Refused (SDL's software renderer only has the built-in modes): the nearest
            // built-in mode is drawn instead, so the picture is close but not exact.
            mode = nearestStandardMode(blend);
            log("SdlCanvas: the renderer has no custom blend modes; drawing blend pair %d/%d as mode %d",
                static_cast<int>(blend.src), static_cast<int>(blend.dst), mode);
        }
    }
    blendChoices_.push_back({blend, mode});
    return mode;
}

void SdlCanvas::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!quads || count == 0) return;
    SDL_Texture* sdlTexture = nullptr;
    float invW = 0, invH = 0;
    if (texture) {
        Uploaded* up = upload(*texture);
        if (!up) return;
        sdlTexture = up->texture;
        invW = 1.0f / static_cast<float>(up->width);
        invH = 1.0f / static_cast<float>(up->height);
    }
    if (sdlTexture != batchTexture_ || !(blend == batchBlend_)) {
        flush();
        batchTexture_ = sdlTexture;
        batchBlend_ = blend;
    }
    vertices_.reserve(vertices_.size() + count * 4);
    indices_.reserve(indices_.size() + count * 6);
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        const int base = static_cast<int>(vertices_.size());
        for (int c = 0; c < 4; ++c) {
            vertices_.push_back({origin_.x + scale_ * q.pos[c].x, origin_.y - scale_ * q.pos[c].y, q.color.r, q.color.g,
                                 q.color.b, q.color.a, q.uv[c].x * invW, q.uv[c].y * invH});
        }
        // The two triangles (0, 1, 2) and (1, 3, 2), as the software renderer fills them.
        for (int k : {0, 1, 2, 1, 3, 2}) indices_.push_back(base + k);
    }
    // Very large batches are submitted in pieces so index arrays stay modest.
    if (vertices_.size() >= 4 * 16384) flush();
}

void SdlCanvas::flush() {
    if (indices_.empty()) return;
    const int mode = blendModeFor(batchBlend_);
    if (mode >= 0) {
        const auto sdlMode = static_cast<SDL_BlendMode>(mode);
        if (batchTexture_) {
            SDL_SetTextureBlendMode(batchTexture_, sdlMode);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, sdlMode);
        }
        static_assert(sizeof(SDL_Color) == 4, "vertex colours are four bytes");
        const auto* bytes = reinterpret_cast<const char*>(vertices_.data());
        SDL_RenderGeometryRaw(renderer_, batchTexture_, reinterpret_cast<const float*>(bytes + offsetof(Vertex, x)),
                              sizeof(Vertex), reinterpret_cast<const SDL_Color*>(bytes + offsetof(Vertex, r)),
                              sizeof(Vertex), reinterpret_cast<const float*>(bytes + offsetof(Vertex, u)),
                              sizeof(Vertex), static_cast<int>(vertices_.size()), indices_.data(),
                              static_cast<int>(indices_.size()), sizeof(int));
        ++submits_;
    }
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
