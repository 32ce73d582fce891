/*
 * Records the quads drawn between beginFrame and endFrame as vertices in framebuffer pixels,
 * grouped into batches, and draws them with OpenGL ES 2 when the frame ends. Textured quads first
 * go through pushShownParts, which may replace one by smaller quads around the texels that show;
 * both ways end in pushQuad. endFrame compares the recording with the last one drawn and makes no
 * GL call when they match; otherwise it uploads changed textures, draws the batches and drops what
 * has long gone unused. The GL context must be current from construction to destruction, unless
 * contextLost has been called.
 */
#include "engine/gl_canvas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shown_cells.h"

namespace engine {

namespace {

// Quads a draw call takes at most: their corners are numbered by 16-bit indices, the only
// kind WebGL 1 has without an extension.
constexpr uint32_t kQuadsPerDraw = 16384;
// Texel coordinates are moved this far (in texels) to the right and down. The software renderer
// takes the texel under a pixel's centre rounded down, and a centre that falls exactly on the
// line between two texels (a picture shrunk to half, say) is then the right or lower one; the
// chip's interpolation lands a hair either side of such a line, and the nudge keeps it on the
// same side. Far below a texel, it moves nothing else.
constexpr float kTexelNudge = 1.0f / 1024;
// Textures not drawn for this many frames (10 s at 60 a second) give back their memory.
constexpr uint64_t kEvictAfterFrames = 600;

enum Attribute : GLuint { kPosition = 0, kTexel = 1, kColor = 2 };

// Turns framebuffer pixels with y down into clip space with y up; u_pixelScale is 2 / size, set in
// endFrame(). At width 1280, x = 0 gives -1 and x = 1280 gives 1; y = 0 gives 1, the top edge.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texel;
attribute vec4 a_color;
uniform vec2 u_pixelScale;
varying vec2 v_texel;
varying vec4 v_color;
void main() {
    v_texel = a_texel;
    v_color = a_color;
    gl_Position = vec4(a_position.x * u_pixelScale.x - 1.0, 1.0 - a_position.y * u_pixelScale.y, 0.0, 1.0);
}
)";

// Texel coordinates need more than half floats' 11 bits across a big picture: phones whose
// fragment shaders have high precision use it.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texel;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texel) * v_color;
}
)";

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// Returns 0 on failure with the shader object already deleted, so the caller has nothing to free
// for it.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Leaves the new texture bound; gives 0 if no name could be made. GL's default minifying filter
// wants mipmaps, and without them the texture would count as incomplete and sample as black, so
// the filters have to be set.
GLuint makeTexture(int width, int height, const void* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    // Nearest, as the software renderer samples; clamped, as WebGL 1 wants for pictures whose
    // sides are no powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

bool finite(const Quad& q) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(q.pos[i].x) || !std::isfinite(q.pos[i].y) || !std::isfinite(q.uv[i].x) ||
            !std::isfinite(q.uv[i].y))
            return false;
    return true;
}

// Blend pairs under which a clear texel (alpha 0) leaves the destination as it was.
bool clearTexelKeepsDestination(BlendFunc b) {
    // With texel alpha 0 the source factor is 0 and the destination factor is 1, whatever colour
    // the texel holds. A source factor of One would add that hidden colour, so such pairs do not
    // qualify.
    return b.src == BlendFactor::SrcAlpha && (b.dst == BlendFactor::OneMinusSrcAlpha || b.dst == BlendFactor::One);
}

// An upright quad (edges along the axes) showing an upright texel rectangle, corners in the
// order of rectQuad.
bool upright(const Quad& q) {
    // The comparisons are exact, so a quad turned by a slight angle fails and is drawn whole. The
    // last two rule out an empty texel span, which pushShownParts() would otherwise divide by.
    return q.pos[1].y == q.pos[0].y && q.pos[2].x == q.pos[0].x && q.pos[3].x == q.pos[1].x &&
           q.pos[3].y == q.pos[2].y && q.uv[2].x == q.uv[0].x && q.uv[1].y == q.uv[0].y && q.uv[3].x == q.uv[1].x &&
           q.uv[3].y == q.uv[2].y && q.uv[1].x != q.uv[0].x && q.uv[2].y != q.uv[0].y;
}

}  // namespace

// The shown cells per texture id, worked out on the CPU, so they outlive a lost GL context. A
// lastUsedFrame of 0 marks an entry not filled yet.
struct GlCanvas::Shapes {
    struct Shape {
        uint64_t version = 0;
        bool whole = false;  // every cell shows something: drawn as it is
        std::vector<gl::TexelRect> runs;
        uint64_t lastUsedFrame = 0;
    };
    std::unordered_map<uint64_t, Shape> byTexture;
};

GlCanvas::GlCanvas() : shapes_(std::make_unique<Shapes>()) {
    build();
}

GlCanvas::~GlCanvas() {
    if (!lost_) release();
}

bool GlCanvas::build() {
    error_ = "";
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        error_ = "the GL renderer's shaders do not compile";
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Slots take effect at linking, so these calls must come before glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexel, "a_texel");
    glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!program || !linked) {
        if (program) glDeleteProgram(program);
        error_ = "the GL renderer's program does not link";
        return false;
    }
    program_ = program;
    texelUniform_ = glGetUniformLocation(program_, "u_texture");
    pixelScaleUniform_ = glGetUniformLocation(program_, "u_pixelScale");

    // The two triangles (0, 1, 2) and (1, 3, 2) of every quad, as the software renderer fills them.
    std::vector<uint16_t> indices(kQuadsPerDraw * 6);
    for (uint32_t q = 0; q < kQuadsPerDraw; ++q) {
        // The last quad has base 16383 * 4 = 65532 and its corner 3 is index 65535, the largest
        // that 16 bits hold. One more quad would wrap round to vertex 0.
        const uint16_t base = static_cast<uint16_t>(q * 4);
        const uint16_t corners[6] = {0, 1, 2, 1, 3, 2};
        for (int k = 0; k < 6; ++k) indices[q * 6 + k] = static_cast<uint16_t>(base + corners[k]);
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);
    vertexCapacity_ = 0;
    // Quads without a texture sample this one white texel, so the same shader gives their plain
    // colour.
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white);
    return true;
}

void GlCanvas::release() {
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
    program_ = vertexBuffer_ = indexBuffer_ = white_ = 0;
}

// Forgets the names without deleting them, since the context that owned them is gone. Clearing
// drawnValid_ makes the next frame draw even when its quads are the same as before.
void GlCanvas::contextLost() {
    lost_ = true;
    textures_.clear();
    program_ = vertexBuffer_ = indexBuffer_ = white_ = 0;
    vertexCapacity_ = 0;
    drawnValid_ = false;
}

bool GlCanvas::contextRestored() {
    lost_ = false;
    textures_.clear();
    drawnValid_ = false;
    return build();
}

// pushQuad() maps with the size and area it finds at that moment, so set the target before
// recording the frame's quads. A negative size becomes 0, and endFrame() then draws nothing.
void GlCanvas::setTarget(int width, int height, Rect area) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    area_ = area;
}

void GlCanvas::beginFrame(Color4B clearColor) {
    framing_ = true;
    frameClear_ = clearColor;
    vertices_.clear();
    batches_.clear();
    pixelsFilled_ = 0;
}

void GlCanvas::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!framing_ || !quads || count == 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    // Destination kept as it is: nothing to draw.
    if (blend == BlendFunc{BlendFactor::Zero, BlendFactor::One}) return;
    const uint64_t id = texture ? texture->id() : 0;
    const uint64_t version = texture ? texture->version() : 0;
    if (texture) {
        // Stamped while recording, because a frame found unchanged does not reach textureFor();
        // without this a still picture's textures would look unused and be evicted at the next
        // change.
        if (auto it = textures_.find(id); it != textures_.end()) it->second.lastUsedFrame = frame_;
    }
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (!finite(q)) continue;
        if (texture && pushShownParts(*texture, id, blend, q)) continue;
        pushQuad(texture, id, version, blend, q);
    }
}

void GlCanvas::pushQuad(const Texture* texture, uint64_t id, uint64_t version, BlendFunc blend, const Quad& q) {
    // A batch is a stretch of neighbouring quads that one draw call can take. Quads are not
    // reordered to make batches longer, since blending depends on the order: textures A, A, B, A
    // give three batches of 2, 1 and 1 quads.
    if (batches_.empty() || batches_.back().textureId != id || batches_.back().version != version ||
        !(batches_.back().blend == blend) || batches_.back().quadCount == kQuadsPerDraw)
        batches_.push_back({texture, id, version, blend, static_cast<uint32_t>(vertices_.size() / 4), 0});
    ++batches_.back().quadCount;
    // Corners to framebuffer pixels as the software renderer maps them (in double, then
    // rounded once), texels to the texture's 0 to 1.
    const double kx = width_ / static_cast<double>(area_.size.width);
    const double ky = height_ / static_cast<double>(area_.size.height);
    // Design y runs up and pixel rows run down, so y is measured from the area's top edge. With a
    // 1280 x 720 area at the origin on a 640 x 360 target, (100, 700) lands at x = 50, y = (720 -
    // 700) * 0.5 = 10.
    const double top = static_cast<double>(area_.origin.y) + area_.size.height;
    const float invW = texture ? 1.0f / static_cast<float>(texture->width()) : 0;
    const float invH = texture ? 1.0f / static_cast<float>(texture->height()) : 0;
    Vertex v[4];
    for (int c = 0; c < 4; ++c) {
        v[c].x = static_cast<float>((q.pos[c].x - static_cast<double>(area_.origin.x)) * kx);
        v[c].y = static_cast<float>((top - q.pos[c].y) * ky);
        v[c].u = texture ? (q.uv[c].x + kTexelNudge) * invW : 0.5f;
        v[c].v = texture ? (q.uv[c].y + kTexelNudge) * invH : 0.5f;
        v[c].r = q.color.r, v[c].g = q.color.g, v[c].b = q.color.b, v[c].a = q.color.a;
    }
    vertices_.insert(vertices_.end(), v, v + 4);
    // The two triangles' area, in pixels.
    const auto cross = [](const Vertex& o, const Vertex& a, const Vertex& b) {
        return std::abs((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x));
    };
    // Overlapping quads count each time, and parts outside the target count too. A 10 x 4
    // rectangle gives 0.5 * (40 + 40) = 40.
    pixelsFilled_ += 0.5 * (cross(v[0], v[1], v[2]) + cross(v[1], v[3], v[2]));
}

// Returns true when the quad has been dealt with, which includes pushing nothing for a picture
// with no shown texel, and false when the caller must push it whole.
bool GlCanvas::pushShownParts(const Texture& texture, uint64_t id, BlendFunc blend, const Quad& q) {
    if (texture.width() < gl::kSmallestCut || texture.height() < gl::kSmallestCut) return false;
    if (!clearTexelKeepsDestination(blend) || !upright(q)) return false;
    Shapes::Shape& shape = shapes_->byTexture[id];
    if (shape.lastUsedFrame == 0 || shape.version != texture.version()) {
        shape.runs = gl::shownCells(texture.image());
        // Sides are rounded up to whole cells: 130 x 128 texels make 5 x 4 = 20. Runs start on
        // cell borders, so rounding their sizes up counts their cells exactly; a run over the last
        // 2 columns of texels gives one.
        const int cells = ((texture.width() + gl::kShownCell - 1) / gl::kShownCell) *
                          ((texture.height() + gl::kShownCell - 1) / gl::kShownCell);
        int shownCells = 0;
        for (const gl::TexelRect& r : shape.runs)
            shownCells += ((r.u1 - r.u0 + gl::kShownCell - 1) / gl::kShownCell) *
                          ((r.v1 - r.v0 + gl::kShownCell - 1) / gl::kShownCell);
        shape.whole = shownCells == cells;
        shape.version = texture.version();
    }
    // endFrame() raises frame_ before evicting, so + 1 is the number this frame will have then. It
    // also keeps a filled entry from holding 0, the mark of an unfilled one.
    shape.lastUsedFrame = frame_ + 1;
    if (shape.whole) return false;
    // The quad's texel rectangle, and where each of its texel columns and rows lands: corners
    // of the quad itself stay exactly as they are, so its own edges do not move.
    const Vec2 uv0 = q.uv[0];
    const float du = q.uv[1].x - uv0.x, dv = q.uv[2].y - uv0.y;
    const float uLo = std::min(uv0.x, q.uv[1].x), uHi = std::max(uv0.x, q.uv[1].x);
    const float vLo = std::min(uv0.y, q.uv[2].y), vHi = std::max(uv0.y, q.uv[2].y);
    const auto xAt = [&](float u) {
        if (u == uv0.x) return q.pos[0].x;
        if (u == q.uv[1].x) return q.pos[1].x;
        // Linear between the corners: with u from 0 to 128 across x from 0 to 256, a run from 32
        // to 64 lands on x from 64 to 128. Runs sharing a texel line get the same value for it,
        // leaving no gap and no strip blended twice.
        return q.pos[0].x + (u - uv0.x) / du * (q.pos[1].x - q.pos[0].x);
    };
    const auto yAt = [&](float v) {
        if (v == uv0.y) return q.pos[0].y;
        if (v == q.uv[2].y) return q.pos[2].y;
        return q.pos[0].y + (v - uv0.y) / dv * (q.pos[2].y - q.pos[0].y);
    };
    for (const gl::TexelRect& r : shape.runs) {
        const float u0 = std::max(uLo, static_cast<float>(r.u0)), u1 = std::min(uHi, static_cast<float>(r.u1));
        const float v0 = std::max(vLo, static_cast<float>(r.v0)), v1 = std::min(vHi, static_cast<float>(r.v1));
        // A quad may show just a part of the picture; runs outside that part, or merely touching
        // it, add nothing.
        if (!(u0 < u1) || !(v0 < v1)) continue;
        // Corner 0 is at the quad's uv[0] side on both axes, as in the quad.
        const float uA = du > 0 ? u0 : u1, uB = du > 0 ? u1 : u0;
        // In a mirrored quad corner 0 has the larger coordinate: with u from 128 to 0 over x from
        // 0 to 256, the run 32 to 64 gets uA = 64 at x = 128 and uB = 32 at x = 192.
        const float vA = dv > 0 ? v0 : v1, vB = dv > 0 ? v1 : v0;
        Quad part;
        part.pos[0] = {xAt(uA), yAt(vA)};
        part.pos[1] = {xAt(uB), yAt(vA)};
        part.pos[2] = {xAt(uA), yAt(vB)};
        part.pos[3] = {xAt(uB), yAt(vB)};
        part.uv[0] = {uA, vA};
        part.uv[1] = {uB, vA};
        part.uv[2] = {uA, vB};
        part.uv[3] = {uB, vB};
        part.color = q.color;
        pushQuad(&texture, id, texture.version(), blend, part);
    }
    return true;
}

// Gives the GL name holding the texture's current version, uploading when the id is new or the
// version differs. For an empty image it gives 0, and endFrame() skips the batch.
unsigned GlCanvas::textureFor(const Texture& texture) {
    auto it = textures_.find(texture.id());
    if (it != textures_.end() && it->second.version == texture.version()) return it->second.name;
    const Image& img = texture.image();
    if (img.width <= 0 || img.height <= 0) return 0;
    if (it == textures_.end()) {
        it = textures_.emplace(texture.id(), Uploaded{}).first;
    }
    Uploaded& up = it->second;
    if (up.name && up.width == img.width && up.height == img.height) {
        glBindTexture(GL_TEXTURE_2D, up.name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    } else {
        if (up.name) glDeleteTextures(1, &up.name);
        up.name = makeTexture(img.width, img.height, img.rgba.data());
        up.width = img.width;
        up.height = img.height;
    }
    up.version = texture.version();
    up.lastUsedFrame = frame_;
    ++uploads_;
    return up.name;
}

// A shape last used while frame_ was 100 holds 101 and goes at the first drawn frame numbered 702
// or later. Unchanged frames raise frame_ but do not get here. What was evicted is worked out or
// uploaded again when next needed.
void GlCanvas::evictUnused() {
    for (auto it = shapes_->byTexture.begin(); it != shapes_->byTexture.end();) {
        if (frame_ > it->second.lastUsedFrame + kEvictAfterFrames) {
            it = shapes_->byTexture.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsedFrame > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlCanvas::endFrame() {
    if (!framing_) return;
    framing_ = false;
    ++frame_;
    lastFrameChanged_ = false;
    if (lost_ || !program_ || width_ <= 0 || height_ <= 0) return;
    // Vertices are compared byte by byte, so a difference that does not show, such as 0 against
    // -0, costs a redraw and nothing worse.
    const bool same = drawnValid_ && drawnClear_ == frameClear_ && drawnWidth_ == width_ && drawnHeight_ == height_ &&
                      batches_ == drawnBatches_ && vertices_.size() == drawnVertices_.size() &&
                      std::memcmp(vertices_.data(), drawnVertices_.data(), vertices_.size() * sizeof(Vertex)) == 0;
    if (same) return;
    lastFrameChanged_ = true;

    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(frameClear_.r / 255.0f, frameClear_.g / 255.0f, frameClear_.b / 255.0f, frameClear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(program_);
    glUniform1i(texelUniform_, 0);
    glUniform2f(pixelScaleUniform_, 2.0f / static_cast<float>(width_), 2.0f / static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    // vertexCapacity_ counts vertices, not bytes. From 1000, a need of 1200 gives 2000 and a need
    // of 5000 gives 5000. The old contents may go, since the whole frame is written next.
    if (vertices_.size() > vertexCapacity_) {
        vertexCapacity_ = std::max(vertices_.size(), vertexCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexel);
    glEnableVertexAttribArray(kColor);
    glEnable(GL_BLEND);

    size_t calls = 0;
    // Batches with name 0 are skipped and drawQuads() refuses the blend pair Zero, One, so the
    // first batch drawn sets both the texture and the blending.
    GLuint boundTexture = 0;
    BlendFunc boundBlend{BlendFactor::Zero, BlendFactor::One};
    for (const Batch& b : batches_) {
        const GLuint name = b.texture ? textureFor(*b.texture) : white_;
        if (!name) continue;
        if (name != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture = name;
        }
        if (!(b.blend == boundBlend)) {
            glBlendFunc(glFactor(b.blend.src), glFactor(b.blend.dst));
            boundBlend = b.blend;
        }
        // ES 2 draw calls take no base vertex, so the attribute pointers are moved to the batch's
        // first vertex and its indices start from 0. With firstQuad 10, index 0 reads vertex 40.
        const size_t first = static_cast<size_t>(b.firstQuad) * 4 * sizeof(Vertex);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(first + offsetof(Vertex, x)));
        glVertexAttribPointer(kTexel, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(first + offsetof(Vertex, u)));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(first + offsetof(Vertex, r)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
        ++calls;
    }
    glDisable(GL_BLEND);
    // The picture is shown opaque, whatever alpha the blending left.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    drawCallsLastFrame_ = calls;
    pixelsFilledLastFrame_ = pixelsFilled_;

    evictUnused();
    // The recording becomes the reference for the next comparison without being copied;
    // beginFrame() clears the older one and reuses its memory.
    std::swap(vertices_, drawnVertices_);
    std::swap(batches_, drawnBatches_);
    for (Batch& b : drawnBatches_) b.texture = nullptr;  // may be gone by the next frame
    drawnClear_ = frameClear_;
    drawnWidth_ = width_;
    drawnHeight_ = height_;
    drawnValid_ = true;
}

Image GlCanvas::readPixels() const {
    Image out(width_, height_);
    if (lost_ || width_ <= 0 || height_ <= 0) return out;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width_) * 4;
    // GL gives the bottom row first while Image starts at the top: at height 720, row 0 is taken
    // from row 719.
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * stride,
                    rows.data() + static_cast<size_t>(height_ - 1 - y) * stride, stride);
    return out;
}

}  // namespace engine
