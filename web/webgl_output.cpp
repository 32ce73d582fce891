#include "webgl_output.h"

#include <emscripten/html5.h>

#include <utility>

namespace web {

namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeContext(const std::string& canvas, int major) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = major;
    a.minorVersion = 0;
    // The frame is drawn opaque by the renderer itself; its alpha is kept for blend pairs that
    // read the destination's, as the software renderer keeps it.
    a.alpha = EM_TRUE;
    a.premultipliedAlpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    // Quads are drawn exactly, with the texels sampled nearest, as the software renderer does.
    a.antialias = EM_FALSE;
    // The browser may swap rather than copy the frame; a frame like the last draws nothing at
    // all, so the shown picture is never asked for again.
    a.preserveDrawingBuffer = EM_FALSE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    a.enableExtensionsByDefault = EM_FALSE;
    return emscripten_webgl_create_context(canvas.c_str(), &a);
}

}  // namespace

std::unique_ptr<WebGlOutput> WebGlOutput::create(const std::string& canvas, int version, std::string& why) {
    for (int major : {2, 1}) {
        if (version != 0 && version != major) continue;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = makeContext(canvas, major);
        if (context <= 0) continue;
        if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
            emscripten_webgl_destroy_context(context);
            continue;
        }
        std::unique_ptr<WebGlOutput> out(new WebGlOutput(canvas, context, major));
        if (out->canvas_->ok()) return out;
        why = out->canvas_->error();
        return nullptr;
    }
    if (why.empty())
        why = version == 0 ? "the browser gives no WebGL context"
                           : "the browser gives no WebGL " + std::to_string(version) + " context";
    return nullptr;
}

WebGlOutput::WebGlOutput(std::string canvas, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, int version)
    : selector_(std::move(canvas)),
      context_(context),
      version_(version),
      canvas_(std::make_unique<engine::GlCanvas>()) {
    emscripten_set_webglcontextlost_callback(selector_.c_str(), this, EM_FALSE, lostEvent);
    emscripten_set_webglcontextrestored_callback(selector_.c_str(), this, EM_FALSE, restoredEvent);
}

WebGlOutput::~WebGlOutput() {
    emscripten_set_webglcontextlost_callback(selector_.c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(selector_.c_str(), nullptr, EM_FALSE, nullptr);
    canvas_.reset();
    emscripten_webgl_destroy_context(context_);
}

EM_BOOL WebGlOutput::lostEvent(int, const void*, void* self) {
    auto* out = static_cast<WebGlOutput*>(self);
    out->lost_ = true;
    out->canvas_->contextLost();
    if (out->onLost_) out->onLost_();
    return EM_TRUE;  // the page wants the context back: the browser then restores it
}

EM_BOOL WebGlOutput::restoredEvent(int, const void*, void* self) {
    auto* out = static_cast<WebGlOutput*>(self);
    emscripten_webgl_make_context_current(out->context_);
    out->lost_ = !out->canvas_->contextRestored();
    if (!out->lost_ && out->onRestored_) out->onRestored_();
    return EM_TRUE;
}

void WebGlOutput::draw(const engine::GLView& view, const DrawScreen& draw) {
    const engine::Size frame = view.getFrameSize();
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    if (width != width_ || height != height_) {
        // A new backing store starts blank: the frame is drawn whatever it shows.
        emscripten_set_canvas_element_size(selector_.c_str(), width, height);
        width_ = width;
        height_ = height;
        canvas_->forgetLastFrame();
    }
    const engine::Vec2 origin = view.getVisibleOrigin();
    const engine::Size visible = view.getVisibleSize();
    canvas_->setTarget(width, height, {origin.x, origin.y, visible.width, visible.height});
    canvas_->beginFrame({0, 0, 0, 255});
    draw(*canvas_);
    canvas_->endFrame();
}

bool WebGlOutput::show(const engine::GLView& view, const DrawScreen& drawScreen) {
    if (lost_) return false;
    draw(view, drawScreen);
    return canvas_->lastFrameChanged();
}

engine::Image WebGlOutput::readBack(const engine::GLView& view, const DrawScreen& drawScreen) {
    if (lost_) return {};
    // Drawn again and read in the same task: once the browser has shown a frame, its pixels
    // are no longer there to read.
    canvas_->forgetLastFrame();
    draw(view, drawScreen);
    return canvas_->readPixels();
}

}  // namespace web
