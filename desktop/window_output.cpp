#include "window_output.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/sdl_canvas.h"
#include "engine/software_canvas.h"

namespace desktop {

namespace {

engine::Rect visibleDesignArea(const engine::GLView& view) {
    const engine::Vec2 origin = view.getVisibleOrigin();
    const engine::Size size = view.getVisibleSize();
    return {origin.x, origin.y, size.width, size.height};
}

std::runtime_error sdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

// The engine's software frame, shown through the window's surface.
class SoftwareOutput : public WindowOutput {
public:
    explicit SoftwareOutput(SDL_Window* window) : window_(window) {
        // Without this SDL backs the window's surface with a GL texture on X11, which brings
        // in the very GL driver this output is there to avoid.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        surface();
    }

    void outputSize(int& width, int& height) override {
        SDL_Surface* s = surface();
        width = s->w;
        height = s->h;
    }

    bool show(const engine::GLView& view, const DrawScreen& drawScreen) override {
        const PixelRect screen = screenOf(view);
        SDL_Surface* s = surface();
        if (canvas_.width() != screen.w || canvas_.height() != screen.h)
            canvas_ = engine::SoftwareCanvas(screen.w, screen.h, visibleDesignArea(view));
        canvas_.setVisibleArea(visibleDesignArea(view));
        canvas_.beginFrame({0, 0, 0, 255});
        drawScreen(canvas_);
        const bool moved = !(screen == shownAt_);
        const bool whole = stale_ || moved;
        if (whole) canvas_.forgetLastFrame();  // the surface no longer holds it
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) throw sdlFailure("cannot write the window's pixels");
        if (whole) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the bars
        // The frame goes into the surface a band of rows at a time, straight from the few rows
        // the canvas draws in, while they are in the cache.
        canvas_.endFrame([&](const uint8_t* pixels, size_t stride, int firstRow, int endRow) {
            copyRowsToSurface(pixels, stride, screen.w, firstRow, endRow, s, screen.x, screen.y);
        });
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (!canvas_.lastFrameChanged()) return false;
        // Only the screen's rows and columns go to the display, unless the bars are new too.
        const SDL_Rect rect{screen.x, screen.y, screen.w, screen.h};
        const int shown =
            stale_ || moved ? SDL_UpdateWindowSurface(window_) : SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        if (shown != 0) throw sdlFailure("cannot show the frame in the window");
        stale_ = false;
        shownAt_ = screen;
        return true;
    }

    void invalidate() override { stale_ = true; }

    engine::Image picture(const engine::GLView& view, int width, int height, const DrawScreen& drawScreen) override {
        engine::SoftwareCanvas canvas(width, height, visibleDesignArea(view));
        canvas.beginFrame({0, 0, 0, 255});
        drawScreen(canvas);
        canvas.forceOpaque();
        return canvas.takeImage();
    }

    bool vsync() const override { return false; }

    std::string describe() const override {
        const char* format = surface_ ? SDL_GetPixelFormatName(surface_->format->format) : "unknown";
        return std::string("software, frames shown through the window's surface (") + format + ")";
    }

private:
    // The window's surface, made anew by SDL after a change of size.
    SDL_Surface* surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s) throw sdlFailure("cannot draw in the window");
        if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) {
            surface_ = s;
            surfaceW_ = s->w;
            surfaceH_ = s->h;
            stale_ = true;
        }
        return s;
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    engine::SoftwareCanvas canvas_{0, 0};
    bool stale_ = true;  // the window does not show canvas_'s picture (yet, or any more)
    PixelRect shownAt_{0, 0, 0, 0};
};

// The quads of a frame, kept to tell a frame like the one before, then handed on to the
// canvas that draws them.
class FrameRecorder : public engine::Canvas {
public:
    explicit FrameRecorder(const engine::Canvas& target) : target_(target) {}

    void drawQuads(const engine::Texture* texture, const engine::Quad* quads, size_t count,
                   engine::BlendFunc blend) override {
        for (size_t i = 0; i < count; ++i)
            frame_.push_back({texture, texture ? texture->id() : 0, texture ? texture->version() : 0, quads[i], blend});
    }
    engine::Rect visibleArea() const override { return target_.visibleArea(); }

    // Whether this frame's quads are the last one's (the frame is kept as the last one).
    bool sameAsLast() {
        const bool same = haveLast_ && last_.size() == frame_.size() && visibleArea() == lastArea_ &&
                          std::equal(frame_.begin(), frame_.end(), last_.begin());
        std::swap(frame_, last_);
        lastArea_ = visibleArea();
        haveLast_ = true;
        frame_.clear();
        return same;
    }
    // Draws the last frame into `canvas`.
    void replay(engine::Canvas& canvas) const {
        for (const Item& item : last_) canvas.drawQuads(item.texture, &item.quad, 1, item.blend);
    }
    void forget() { haveLast_ = false; }

private:
    struct Item {
        const engine::Texture* texture;  // alive until the frame is replayed
        uint64_t id, version;
        engine::Quad quad;
        engine::BlendFunc blend;
        bool operator==(const Item& o) const {
            return id == o.id && version == o.version && blend == o.blend &&
                   std::memcmp(&quad, &o.quad, sizeof quad) == 0;
        }
    };
    const engine::Canvas& target_;
    std::vector<Item> frame_, last_;
    engine::Rect lastArea_;
    bool haveLast_ = false;
};

// An SDL renderer (the GPU's where there is one) drawing the quads.
class RendererOutput : public WindowOutput {
public:
    explicit RendererOutput(SDL_Window* window) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, 0);
        if (!renderer_) throw sdlFailure("cannot draw in the window");
        SDL_GetRendererInfo(renderer_, &info_);
        canvas_ = std::make_unique<engine::SdlCanvas>(renderer_);
        recorder_ = std::make_unique<FrameRecorder>(*canvas_);
    }
    ~RendererOutput() override {
        recorder_.reset();
        canvas_.reset();  // its textures go before their renderer
        SDL_DestroyRenderer(renderer_);
    }

    void outputSize(int& width, int& height) override {
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = 1280, height = 720;
    }

    bool show(const engine::GLView& view, const DrawScreen& drawScreen) override {
        const PixelRect screen = screenOf(view);
        const SDL_Rect viewport{screen.x, screen.y, screen.w, screen.h};
        SDL_RenderSetViewport(renderer_, &viewport);
        canvas_->setView(view);
        drawScreen(*recorder_);
        if (recorder_->sameAsLast() && !stale_) return false;
        canvas_->beginFrame({0, 0, 0, 255});  // the whole window: the bars stay black
        SDL_RenderSetViewport(renderer_, &viewport);
        recorder_->replay(*canvas_);
        canvas_->endFrame();
        SDL_RenderPresent(renderer_);  // waits for the display when vsync is on
        stale_ = false;
        return true;
    }

    void invalidate() override { stale_ = true; }

    engine::Image picture(const engine::GLView& view, int width, int height, const DrawScreen& drawScreen) override {
        // A target texture, so the picture has the screen's own size whatever the window's.
        SDL_Texture* target =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
            if (target) SDL_DestroyTexture(target);
            throw sdlFailure("cannot draw the screenshot");
        }
        canvas_->beginFrame({0, 0, 0, 255});
        canvas_->setView(view);
        drawScreen(*canvas_);
        canvas_->endFrame();
        engine::Image image(width, height);
        const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(target);
        if (read != 0) throw sdlFailure("cannot read the screen's pixels");
        image.forceOpaque();
        stale_ = true;  // the window's own picture is drawn afresh next time
        return image;
    }

    bool vsync() const override { return info_.flags & SDL_RENDERER_PRESENTVSYNC; }

    std::string describe() const override {
        return std::string("sdl, the ") + (info_.name ? info_.name : "unknown") + " renderer" +
               (vsync() ? " with vsync" : "");
    }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_RendererInfo info_{};
    std::unique_ptr<engine::SdlCanvas> canvas_;
    std::unique_ptr<FrameRecorder> recorder_;
    bool stale_ = true;
};

}  // namespace

PixelRect WindowOutput::screenOf(const engine::GLView& view) {
    const engine::Size frame = view.getFrameSize();
    return {0, 0, std::max(static_cast<int>(frame.width), 1), std::max(static_cast<int>(frame.height), 1)};
}

std::unique_ptr<WindowOutput> openSoftwareOutput(SDL_Window* window) {
    return std::make_unique<SoftwareOutput>(window);
}

std::unique_ptr<WindowOutput> openRendererOutput(SDL_Window* window) {
    return std::make_unique<RendererOutput>(window);
}

void copyToSurface(const engine::Image& picture, SDL_Surface* surface, int x, int y) {
    copyRowsToSurface(picture.rgba.data(), static_cast<size_t>(picture.width) * 4, picture.width, 0, picture.height,
                      surface, x, y);
}

void copyRowsToSurface(const uint8_t* rows, size_t stride, int width, int firstRow, int endRow, SDL_Surface* surface,
                       int x, int y) {
    // The part of those rows inside the surface.
    const int x0 = std::max(x, 0), y0 = std::max(y + firstRow, 0);
    const int x1 = std::min(x + width, surface->w), y1 = std::min(y + endRow, surface->h);
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0;
    const auto format = surface->format->format;
    auto src = [&](int row) {
        return rows + static_cast<size_t>(row - y - firstRow) * stride + static_cast<size_t>(x0 - x) * 4;
    };
    auto dst = [&](int row) {
        return static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(row) * surface->pitch +
               static_cast<size_t>(x0) * 4;
    };
    // The picture's bytes are R, G, B, A: a little-endian word 0xAABBGGRR. The formats of
    // X11 windows get a word at a time (the compiler makes vector code of these loops).
    const bool le = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const bool swapRedBlue = le && (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888);
    const bool sameOrder = le && (format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888);
    // The fourth byte: opaque where it is alpha, 0 where it is padding (as SDL writes it).
    const bool padding = format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_XBGR8888;
    if (swapRedBlue || sameOrder) {
        for (int row = y0; row < y1; ++row) {
            const uint8_t* in = src(row);
            uint8_t* out = dst(row);
            for (int i = 0; i < w; ++i) {
                uint32_t v;
                std::memcpy(&v, in + 4 * i, 4);
                if (swapRedBlue) v = (v & 0x0000FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
                v = padding ? v & 0x00FFFFFFu : v | 0xFF000000u;
                std::memcpy(out + 4 * i, &v, 4);
            }
        }
        return;
    }
    // Any other format through SDL's converter, a row at a time from an opaque copy.
    std::vector<uint8_t> opaque(static_cast<size_t>(w) * 4);
    const int bytes = surface->format->BytesPerPixel;
    for (int row = y0; row < y1; ++row) {
        std::memcpy(opaque.data(), src(row), opaque.size());
        for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
        uint8_t* out = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(row) * surface->pitch +
                       static_cast<size_t>(x0) * bytes;
        SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, opaque.data(), w * 4, format, out, surface->pitch);
    }
}

}  // namespace desktop
