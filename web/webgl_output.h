#pragma once
// The screen drawn on the phone's graphics chip: a WebGL context on the page's canvas (WebGL 2
// where the browser has it, WebGL 1 else) and the engine's GL renderer (engine/gl_canvas.h).
// The browser shows what a frame drew once the animation frame ends; a frame like the last
// draws nothing, and the canvas keeps showing it.
//
// Lost contexts: a phone takes the context away when the page goes to the background or
// memory runs short. Then nothing is drawn, onLost is called (the game pauses), and once the
// browser gives it back the renderer's program is built again, every picture goes up again as
// it is drawn, and onRestored is called.

#include <emscripten/html5.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/gl_canvas.h"
#include "screen_output.h"

namespace web {

class WebGlOutput : public shell::ScreenOutput {
public:
    // A context on the canvas of CSS selector `canvas`: `version` 2 or 1 that version only, 0
    // WebGL 2 and else 1. Null, with the reason in `why`, where the browser gives none or the
    // renderer does not start on it (the page then draws with the software renderer).
    static std::unique_ptr<WebGlOutput> create(const std::string& canvas, int version, std::string& why);
    ~WebGlOutput() override;

    bool show(const engine::GLView& view, const DrawScreen& draw) override;
    void invalidate() override { canvas_->forgetLastFrame(); }

    // 2 or 1.
    int version() const { return version_; }
    bool lost() const { return lost_; }
    void onContextChange(std::function<void()> lost, std::function<void()> restored) {
        onLost_ = std::move(lost);
        onRestored_ = std::move(restored);
    }

    // The frame that `draw` draws now, read back from the chip (tests compare it with the
    // software renderer's): RGBA rows from the top, the view's frame size.
    engine::Image readBack(const engine::GLView& view, const DrawScreen& draw);
    const engine::GlCanvas& canvas() const { return *canvas_; }

private:
    WebGlOutput(std::string canvas, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, int version);
    void draw(const engine::GLView& view, const DrawScreen& draw);
    static EM_BOOL lostEvent(int, const void*, void* self);
    static EM_BOOL restoredEvent(int, const void*, void* self);

    std::string selector_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
    int version_;
    std::unique_ptr<engine::GlCanvas> canvas_;
    int width_ = 0, height_ = 0;  // the canvas's backing store
    bool lost_ = false;
    std::function<void()> onLost_, onRestored_;
};

}  // namespace web
