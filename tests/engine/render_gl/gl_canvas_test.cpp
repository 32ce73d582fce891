// The GL renderer draws what the software renderer draws: the same scenes through both, compared
// pixel by pixel within the tolerance the page's browser test uses too (a channel off by more
// than 8 in at most 0.5 % of the pixels: the chip's rounding of tints, blends and edges). Also
// that an unchanged frame touches nothing, that pictures go up once, and that a lost context
// comes back with every picture.
//
// The context is Mesa's llvmpipe through EGL without a surface, drawing into a framebuffer
// object; a machine without one skips these tests and says why.

#include "engine/gl_canvas.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/software_canvas.h"
#include "engine/texture.h"

namespace {

using engine::Affine;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Canvas;
using engine::Color4B;
using engine::GlCanvas;
using engine::Image;
using engine::Quad;
using engine::Rect;
using engine::SoftwareCanvas;
using engine::Texture;

// A GLES 2 context on Mesa's software rasteriser, current on this thread, and a framebuffer
// object of the size asked for bound.
class GlContext {
public:
    GlContext() {
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) {
            why_ = "EGL has no eglGetPlatformDisplayEXT";
            return;
        }
        display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            why_ = "no surfaceless EGL display (Mesa's EGL not installed?)";
            display_ = EGL_NO_DISPLAY;
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display_, want, &config_, 1, &found) || found == 0) {
            why_ = "no EGL config for OpenGL ES 2";
            return;
        }
        makeContext();
    }
    ~GlContext() {
        dropContext();
        if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
    }
    bool ok() const { return context_ != EGL_NO_CONTEXT; }
    const std::string& why() const { return why_; }

    // A framebuffer of width x height bound for drawing.
    void target(int width, int height) {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
            glDeleteTextures(1, &colour_);
        }
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }

    // What a phone does to a page in the background: the context and all it held are gone,
    // and a new one comes later.
    void lose() { dropContext(); }
    void restore(int width, int height) {
        makeContext();
        target(width, height);
    }

private:
    void makeContext() {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            why_ = "no OpenGL ES 2 context without a surface";
            context_ = EGL_NO_CONTEXT;
        }
    }
    void dropContext() {
        if (context_ == EGL_NO_CONTEXT) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        context_ = EGL_NO_CONTEXT;
        framebuffer_ = colour_ = 0;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint framebuffer_ = 0, colour_ = 0;
    std::string why_;
};

Image makeImage(int w, int h, const std::function<Color4B(int, int)>& fn) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, fn(x, y));
    return img;
}

// A picture with hard edges, soft (partly transparent) edges and a clear border, like drawn art.
Image artImage() {
    return makeImage(96, 80, [](int x, int y) {
        const float dx = (x - 48) / 40.0f, dy = (y - 40) / 32.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const auto alpha = static_cast<uint8_t>(d >= 1 ? 0 : d > 0.8f ? (1 - d) * 5 * 255 : 255);
        return Color4B{static_cast<uint8_t>(x * 2 + 40), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(255 - x),
                       alpha};
    });
}

// A soft round glow of a particle.
Image glowImage() {
    return makeImage(32, 32, [](int x, int y) {
        const float dx = (x - 15.5f) / 16, dy = (y - 15.5f) / 16;
        const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        return Color4B{255, 200, 80, static_cast<uint8_t>((1 - d) * 255)};
    });
}

// Smooth shading with hard stripes across it, as a painted backdrop has.
Image backdropImage() {
    return makeImage(1280, 720, [](int x, int y) {
        const bool stripe = (x / 7) % 15 == 0 || (y / 5) % 17 == 0;
        return stripe ? Color4B{250, 240, 30, 255}
                      : Color4B{static_cast<uint8_t>(x / 5), static_cast<uint8_t>(y / 3),
                                static_cast<uint8_t>(x / 10 + y / 6), 255};
    });
}

Quad nodeQuad(const Affine& m, float w, float h, Color4B color = {255, 255, 255, 255}) {
    return engine::rectQuad(m, Rect(0, 0, w, h), Rect(0, 0, w, h), color);
}

// A layer of bushes: clear above a wavy line, with a few clear holes and soft edges.
Image layerImage() {
    return makeImage(640, 360, [](int x, int y) {
        const float line = 200 + 40 * std::sin(x * 0.03f);
        const float d = y - line;
        if (d < 0 || ((x / 50) % 4 == 1 && y > 320)) return Color4B{0, 0, 0, 0};
        return Color4B{static_cast<uint8_t>(30 + y / 4), static_cast<uint8_t>(120 + x / 8), 40,
                       static_cast<uint8_t>(d < 4 ? 60 * d : 255)};
    });
}

struct Textures {
    Texture backdrop{"backdrop", backdropImage()};
    Texture layer{"layer", layerImage()};
    Texture art{"art", artImage()};
    Texture glow{"glow", glowImage()};
};

// A frame of the kinds of drawing the game does: a backdrop, tiles, turned and scaled sprites
// with tints and opacity, additive particles, a multiplied shade, plain fills (a margin's band
// and a veil).
void drawScene(Canvas& c, const Textures& t) {
    c.drawQuads(nullptr,
                std::vector<Quad>{nodeQuad(Affine::translate(-200, -100), 1680, 920, {30, 90, 40, 255})}.data(), 1,
                BlendFunc::ALPHA);
    const Quad backdrop = nodeQuad(Affine::translate(0, 0), 1280, 720);
    c.drawQuads(&t.backdrop, &backdrop, 1, {BlendFactor::One, BlendFactor::Zero});
    // The layer stretched over the screen, and again flipped, scrolled by a fraction.
    const std::vector<Quad> layers = {
        nodeQuad(Affine::translate(-100, 0) * Affine::scale(2.2f, 2), 640, 360, {255, 255, 255, 230}),
        nodeQuad(Affine::translate(1350.25f, 100) * Affine::scale(-1.5f, 1.5f), 640, 360),
    };
    c.drawQuads(&t.layer, layers.data(), layers.size(), BlendFunc::ALPHA);
    std::vector<Quad> tiles;
    for (int i = 0; i < 14; ++i)
        tiles.push_back(engine::rectQuad(Affine::translate(i * 96.0f - 40, 0), Rect(0, 0, 96, 40), Rect(0, 40, 96, 40),
                                         {255, 255, 255, 255}));
    c.drawQuads(&t.art, tiles.data(), tiles.size(), BlendFunc::ALPHA);
    const Affine centre = Affine::translate(-48, -40);
    const std::vector<Quad> sprites = {
        nodeQuad(Affine::translate(200, 300) * centre, 96, 80),
        nodeQuad(Affine::translate(420.3f, 280.7f) * Affine::rotateClockwise(30) * centre, 96, 80),
        nodeQuad(Affine::translate(640, 360) * Affine::rotateClockwise(-75) * Affine::scale(1.7f, 1.7f) * centre, 96,
                 80, {255, 160, 160, 255}),
        nodeQuad(Affine::translate(900, 420) * Affine::scale(-1.2f, 0.8f) * centre, 96, 80, {255, 255, 255, 128}),
        nodeQuad(Affine::translate(1100, 200) * Affine::scale(2.5f, 2.5f) * centre, 96, 80, {120, 200, 255, 200}),
    };
    c.drawQuads(&t.art, sprites.data(), sprites.size(), BlendFunc::ALPHA);
    std::vector<Quad> sparks;
    for (int i = 0; i < 40; ++i) {
        const float x = 100 + i * 27.0f, y = 500 + 60 * std::sin(i * 0.7f);
        sparks.push_back(
            nodeQuad(Affine::translate(x, y) * Affine::rotateClockwise(i * 13.0f) *
                         Affine::scale(0.5f + (i % 5) * 0.3f, 0.5f + (i % 5) * 0.3f) * Affine::translate(-16, -16),
                     32, 32, {255, static_cast<uint8_t>(100 + i * 3), 80, static_cast<uint8_t>(60 + i * 4)}));
    }
    c.drawQuads(&t.glow, sparks.data(), sparks.size(), BlendFunc::ADDITIVE);
    const Quad shade = nodeQuad(Affine::translate(300, 100), 300, 150, {180, 180, 255, 255});
    c.drawQuads(&t.backdrop, &shade, 1, {BlendFactor::DstColor, BlendFactor::Zero});
    const Quad veil = nodeQuad(Affine::translate(0, 0), 1280, 720, {0, 0, 0, 90});
    c.drawQuads(nullptr, &veil, 1, BlendFunc::ALPHA);
}

struct Difference {
    size_t over = 0;  // pixels with a channel off by more than the tolerance
    int most = 0;     // the largest channel difference
};

Difference compare(const Image& a, const Image& b, int tolerance) {
    Difference d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.most = std::max(d.most, worst);
        if (worst > tolerance) ++d.over;
    }
    return d;
}

Image softwareFrame(int width, int height, Rect area, const Textures& t) {
    SoftwareCanvas sw(width, height, area);
    sw.beginFrame({0, 0, 0, 255});
    drawScene(sw, t);
    sw.forceOpaque();
    return sw.image();
}

class GlCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!context.ok()) GTEST_SKIP() << "no GL context: " << context.why();
    }
    void frame(GlCanvas& gl, int width, int height, Rect area) {
        gl.setTarget(width, height, area);
        gl.beginFrame({0, 0, 0, 255});
        drawScene(gl, textures);
        gl.endFrame();
    }
    GlContext context;
    Textures textures;
};

constexpr int kTolerance = 8;
constexpr double kMostPixelsOver = 0.005;

TEST_F(GlCanvasTest, DrawsTheSoftwareRenderersPictureAtEveryScreenSize) {
    struct Case {
        const char* name;
        int width, height;
        Rect area;
    };
    const std::vector<Case> cases = {
        {"design size", 1280, 720, Rect(0, 0, 1280, 720)},
        {"phone 915x412 x 2.625, margins at the sides", 2402, 1082, Rect(-160.3f, 0, 1600.6f, 720)},
        {"phone 844x390 x 3", 2532, 1170, Rect(-138.5f, 0, 1557, 720)},
        {"half size", 640, 360, Rect(0, 0, 1280, 720)},
        {"taller than wide", 720, 1280, Rect(0, -280, 1280, 1280 * 1280 / 720.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.target(c.width, c.height);
        GlCanvas gl;
        ASSERT_TRUE(gl.ok()) << gl.error();
        frame(gl, c.width, c.height, c.area);
        const Image want = softwareFrame(c.width, c.height, c.area, textures);
        const Image got = gl.readPixels();
        const Difference d = compare(got, want, kTolerance);
        EXPECT_LE(d.over, static_cast<size_t>(kMostPixelsOver * c.width * c.height))
            << d.over << " of " << c.width * c.height << " pixels differ by more than " << kTolerance << " (most "
            << d.most << ")";
        // The picture is opaque where the veil and particles left alpha below 255.
        for (size_t i = 3; i < got.rgba.size(); i += 4) ASSERT_EQ(got.rgba[i], 255);
    }
}

// The mostly clear layer is drawn only over its cells that show something, and looks the same:
// upright, flipped, stretched, cut by the screen's edge; a turned quad and a blend pair that
// changes the screen under clear texels are drawn whole.
TEST_F(GlCanvasTest, AMostlyClearLayerIsBlendedOnlyWhereItShows) {
    struct Case {
        const char* name;
        Affine toWorld;
        BlendFunc blend;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"stretched", Affine::translate(-100.5f, 20) * Affine::scale(2.3f, 1.9f), BlendFunc::ALPHA, true},
        {"flipped, additive", Affine::translate(1300, 0) * Affine::scale(-2.1f, 2.1f), BlendFunc::ADDITIVE, true},
        {"upside down", Affine::translate(0, 700) * Affine::scale(2, -1.8f), BlendFunc::ALPHA, true},
        {"turned", Affine::translate(640, 0) * Affine::rotateClockwise(10) * Affine::scale(1.5f, 1.5f),
         BlendFunc::ALPHA, false},
        {"multiplied",
         Affine::translate(0, 0) * Affine::scale(2, 2),
         {BlendFactor::DstColor, BlendFactor::Zero},
         false},
    };
    const int w = 1201, h = 541;
    const Rect area(-160.3f, 0, 1600.6f, 720);
    context.target(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlCanvas gl;
        ASSERT_TRUE(gl.ok()) << gl.error();
        const Quad layer = nodeQuad(c.toWorld, 640, 360, {255, 220, 200, 200});
        const Quad backdrop = nodeQuad(Affine::translate(0, 0), 1280, 720);
        auto draw = [&](Canvas& canvas) {
            canvas.drawQuads(&textures.backdrop, &backdrop, 1, {BlendFactor::One, BlendFactor::Zero});
            canvas.drawQuads(&textures.layer, &layer, 1, c.blend);
        };
        gl.setTarget(w, h, area);
        gl.beginFrame({0, 0, 0, 255});
        draw(gl);
        gl.endFrame();
        SoftwareCanvas sw(w, h, area);
        sw.beginFrame({0, 0, 0, 255});
        draw(sw);
        sw.forceOpaque();
        const Difference d = compare(gl.readPixels(), sw.image(), kTolerance);
        EXPECT_LE(d.over, static_cast<size_t>(kMostPixelsOver * w * h)) << d.over << " off (most " << d.most << ")";
        // The backdrop fills the picture once; the layer covers some 0.4 of it stretched.
        const double layerPixels = gl.pixelsFilledLastFrame() - static_cast<double>(w) * h * 1280 / 1600.6;
        const double wholeLayer =
            640 * 360 * std::abs(c.toWorld.a * c.toWorld.d - c.toWorld.b * c.toWorld.c) * (w / 1600.6) * (h / 720.0);
        if (c.cut) {
            EXPECT_GT(gl.quadsLastFrame(), 3u);
            EXPECT_LT(layerPixels, 0.6 * wholeLayer) << "the clear part above the bushes is left out";
        } else {
            EXPECT_EQ(gl.quadsLastFrame(), 2u);
            EXPECT_NEAR(layerPixels, wholeLayer, 0.01 * wholeLayer);
        }
    }
}

TEST_F(GlCanvasTest, AnUnchangedFrameTouchesNothingAndAChangedPictureGoesUpAgain) {
    context.target(640, 360);
    GlCanvas gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    const Rect area(0, 0, 1280, 720);
    frame(gl, 640, 360, area);
    EXPECT_TRUE(gl.lastFrameChanged());
    EXPECT_EQ(gl.uploads(), 4u) << "each picture once";
    EXPECT_EQ(gl.texturesHeld(), 4u);
    // A draw call where the texture or blend changes: the plain fill, the backdrop, the
    // layers, the tiles and sprites together, the sparks, the shade, the veil.
    EXPECT_EQ(gl.drawCallsLastFrame(), 7u);
    const Image first = gl.readPixels();

    // Something else draws into the framebuffer: an unchanged frame must not touch it.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    frame(gl, 640, 360, area);
    EXPECT_FALSE(gl.lastFrameChanged());
    EXPECT_EQ(compare(gl.readPixels(), first, 0).over, static_cast<size_t>(640 * 360)) << "left as it was";
    gl.forgetLastFrame();
    frame(gl, 640, 360, area);
    EXPECT_TRUE(gl.lastFrameChanged());
    EXPECT_EQ(compare(gl.readPixels(), first, 0).over, 0u);
    EXPECT_EQ(gl.uploads(), 4u) << "drawn again from the pictures already up";

    // New pixels in one picture (a label written anew): it alone goes up again, and shows.
    Image red(96, 80, Color4B{255, 0, 0, 255});
    textures.art.replaceImage(red);
    frame(gl, 640, 360, area);
    EXPECT_TRUE(gl.lastFrameChanged());
    EXPECT_EQ(gl.uploads(), 5u);
    EXPECT_LE(compare(gl.readPixels(), softwareFrame(640, 360, area, textures), kTolerance).over,
              static_cast<size_t>(kMostPixelsOver * 640 * 360));
}

TEST_F(GlCanvasTest, ALostContextDrawsNothingAndComesBackWithEveryPicture) {
    const Rect area(-160.3f, 0, 1600.6f, 720);
    context.target(1201, 541);
    GlCanvas gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    frame(gl, 1201, 541, area);
    ASSERT_EQ(gl.uploads(), 4u);

    context.lose();
    gl.contextLost();
    EXPECT_EQ(gl.texturesHeld(), 0u);
    frame(gl, 1201, 541, area);  // no context: nothing may be called on it
    EXPECT_FALSE(gl.lastFrameChanged());
    EXPECT_EQ(gl.uploads(), 4u);

    context.restore(1201, 541);
    ASSERT_TRUE(gl.contextRestored()) << gl.error();
    frame(gl, 1201, 541, area);
    EXPECT_TRUE(gl.lastFrameChanged()) << "the new framebuffer shows nothing yet";
    EXPECT_EQ(gl.uploads(), 8u) << "every picture up again, once";
    const Difference d = compare(gl.readPixels(), softwareFrame(1201, 541, area, textures), kTolerance);
    EXPECT_LE(d.over, static_cast<size_t>(kMostPixelsOver * 1201 * 541)) << "most " << d.most;
}

}  // namespace
