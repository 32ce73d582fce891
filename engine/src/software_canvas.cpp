#include "engine/software_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/director.h"

namespace engine {

namespace {

// Blending in 8-bit integers: every factor is 0..255 standing for 0..1.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;  // exact round(a * b / 255) for a, b <= 255
}
inline uint8_t sat(uint32_t v) {
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// The two blend pairs nearly everything uses get their own inner loops; every other pair goes
// through the general formula.
enum class Mode { Over, Add, General };

struct Shade {
    uint8_t tint[4];
    BlendFactor src;
    BlendFactor dst;
};

inline uint32_t factor(BlendFactor f, int ch, const uint8_t* s, const uint8_t* d) {
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 255;
        case BlendFactor::SrcColor:
            return s[ch];
        case BlendFactor::OneMinusSrcColor:
            return 255u - s[ch];
        case BlendFactor::SrcAlpha:
            return s[3];
        case BlendFactor::OneMinusSrcAlpha:
            return 255u - s[3];
        case BlendFactor::DstAlpha:
            return d[3];
        case BlendFactor::OneMinusDstAlpha:
            return 255u - d[3];
        case BlendFactor::DstColor:
            return d[ch];
        case BlendFactor::OneMinusDstColor:
            return 255u - d[ch];
    }
    return 0;
}

// Pixels as 32-bit words, R in the lowest byte (the byte order of Image on little-endian
// machines). Two channels are worked on at once, one in each 16-bit half: R and B, then G and A.
static_assert(std::endian::native == std::endian::little, "pixel words assume little-endian bytes");
constexpr uint32_t kLanes = 0x00FF00FF;
inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
// round(x / 255) in both halves, for halves up to 255 * 255.
inline uint32_t div255Lanes(uint32_t x) {
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}
// Halves above 255 become 255.
inline uint32_t saturateLanes(uint32_t x) {
    uint32_t over = x & 0x01000100;
    return (x | (over - (over >> 8))) & kLanes;
}

template <bool Tinted>
inline uint32_t sourceTexel(const uint8_t* texel, const Shade& sh) {
    const uint32_t t = load(texel);
    if constexpr (Tinted) {
        // Channel by channel texel * tint / 255, two channels a multiply-and-round.
        const uint32_t rb = (t & 0xFF) * sh.tint[0] | ((t >> 16) & 0xFF) * sh.tint[2] << 16;
        const uint32_t ga = ((t >> 8) & 0xFF) * sh.tint[1] | (t >> 24) * sh.tint[3] << 16;
        return div255Lanes(rb) | div255Lanes(ga) << 8;
    } else {
        return t;
    }
}

template <Mode M, bool Tinted>
inline void blendPixel(uint8_t* d, const uint8_t* texel, const Shade& sh) {
    const uint32_t s = sourceTexel<Tinted>(texel, sh);
    if constexpr (M == Mode::Over) {
        // GL's src alpha / one minus src alpha on all four channels, so alpha becomes
        // a * a + dstAlpha * (1 - a).
        const uint32_t a = s >> 24;
        if (a == 0) return;
        if (a == 255) {
            store(d, s);
            return;
        }
        const uint32_t ia = 255 - a, t = load(d);
        const uint32_t rb = div255Lanes((s & kLanes) * a + (t & kLanes) * ia);
        const uint32_t ga = div255Lanes(((s >> 8) & kLanes) * a + ((t >> 8) & kLanes) * ia);
        store(d, rb | ga << 8);
    } else if constexpr (M == Mode::Add) {
        const uint32_t a = s >> 24;
        if (a == 0) return;
        const uint32_t t = load(d);
        const uint32_t rb = saturateLanes(div255Lanes((s & kLanes) * a) + (t & kLanes));
        const uint32_t ga = saturateLanes(div255Lanes(((s >> 8) & kLanes) * a) + ((t >> 8) & kLanes));
        store(d, rb | ga << 8);
    } else {
        uint8_t src[4], out[4];
        store(src, s);
        for (int c = 0; c < 4; ++c) {
            out[c] = sat(mul255(src[c], factor(sh.src, c, src, d)) + mul255(d[c], factor(sh.dst, c, src, d)));
        }
        std::memcpy(d, out, 4);
    }
}

// Where the texels of a quad may be read: its uv box, inside the texture.
struct TexelBox {
    int uMin, uMax, vMin, vMax;
};

// floor() without a library call, for values already known to fit (callers clamp first).
inline int64_t floorToInt64(double v) {
    int64_t i = static_cast<int64_t>(v);
    return i - (static_cast<double>(i) > v);
}

inline int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;  // NaN lands here too
    if (v > hi) return hi;
    return static_cast<int>(v);
}

// Fixed point with 16 fraction bits for stepping texel coordinates along a row.
constexpr double kFix = 65536.0;
inline int64_t toFix(double v) {
    return floorToInt64(std::clamp(v, -1e12, 1e12) * kFix);
}
inline int fixToTexel(int64_t f, int lo, int hi) {
    int64_t t = f >> 16;  // arithmetic shift: floor
    return static_cast<int>(std::clamp<int64_t>(t, lo, hi));
}

// Span kernels. `d` is the first destination pixel of the span, n pixels long. The shade and
// the texel box come by value: the byte stores into the picture could alias anything reached
// through a reference, which would reload them for every pixel.
using UnitSpan = void (*)(uint8_t* d, const uint8_t* texels, int n, Shade sh);
using StepSpan = void (*)(uint8_t* d, const uint8_t* texRow, int n, int64_t u, int64_t du, int uMin, int uMax,
                          Shade sh);
using AffineSpan = void (*)(uint8_t* d, const uint8_t* texBase, size_t texStride, int n, int64_t u, int64_t v,
                            int64_t du, int64_t dv, TexelBox box, Shade sh);

template <Mode M, bool T>
void unitSpan(uint8_t* d, const uint8_t* texels, int n, const Shade sh) {
    for (int i = 0; i < n; ++i) blendPixel<M, T>(d + 4 * i, texels + 4 * i, sh);
}

template <Mode M, bool T>
void stepSpan(uint8_t* d, const uint8_t* texRow, int n, int64_t u, const int64_t du, const int uMin, const int uMax,
              const Shade sh) {
    for (int i = 0; i < n; ++i, u += du) blendPixel<M, T>(d + 4 * i, texRow + 4 * fixToTexel(u, uMin, uMax), sh);
}

template <Mode M, bool T>
void affineSpan(uint8_t* d, const uint8_t* texBase, const size_t texStride, int n, int64_t u, int64_t v,
                const int64_t du, const int64_t dv, const TexelBox box, const Shade sh) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const int tx = fixToTexel(u, box.uMin, box.uMax);
        const int ty = fixToTexel(v, box.vMin, box.vMax);
        blendPixel<M, T>(d + 4 * i, texBase + static_cast<size_t>(ty) * texStride + 4 * static_cast<size_t>(tx), sh);
    }
}

struct Kernels {
    UnitSpan unit;
    StepSpan step;
    AffineSpan affine;
};

template <Mode M, bool T>
constexpr Kernels kernelsFor() {
    return {&unitSpan<M, T>, &stepSpan<M, T>, &affineSpan<M, T>};
}

Kernels pickKernels(Mode m, bool tinted) {
    switch (m) {
        case Mode::Over:
            return tinted ? kernelsFor<Mode::Over, true>() : kernelsFor<Mode::Over, false>();
        case Mode::Add:
            return tinted ? kernelsFor<Mode::Add, true>() : kernelsFor<Mode::Add, false>();
        case Mode::General:
            break;
    }
    return tinted ? kernelsFor<Mode::General, true>() : kernelsFor<Mode::General, false>();
}

Mode modeOf(BlendFunc b) {
    if (b == BlendFunc::ALPHA) return Mode::Over;
    if (b == BlendFunc::ADDITIVE) return Mode::Add;
    return Mode::General;
}

struct P {
    double x, y;
};

// Which part of the parameter square (s, t) a piece covers. Edges are half open so that
// neighbouring quads (tiles) and the two halves of one quad neither overlap nor leave gaps.
enum class Shape { Parallelogram, FirstHalf, SecondHalf };

inline bool insideShape(Shape shape, double s, double t) {
    switch (shape) {
        case Shape::Parallelogram:
            return s >= 0 && s < 1 && t >= 0 && t < 1;
        case Shape::FirstHalf:
            return s >= 0 && t >= 0 && s + t < 1;
        case Shape::SecondHalf:
            return s > 0 && t >= 0 && s + t <= 1;
    }
    return false;
}

// Narrows [lo, hi] to the x where min <= a * x + b <= max; inv is 1 / a.
inline bool narrow(double a, double inv, double b, double min, double max, double& lo, double& hi) {
    if (a > 0) {
        lo = std::max(lo, (min - b) * inv);
        hi = std::min(hi, (max - b) * inv);
    } else if (a < 0) {
        lo = std::max(lo, (max - b) * inv);
        hi = std::min(hi, (min - b) * inv);
    } else if (b < min || b > max) {
        return false;
    }
    return lo <= hi;
}

const Image& whiteTexel() {
    static const Image white(1, 1, Color4B{255, 255, 255, 255});
    return white;
}

}  // namespace

struct SoftwareCanvas::TextureRows {
    struct Run {
        int32_t begin;
        int32_t end;
        uint8_t kind;  // 0 transparent, 1 opaque, 2 partly transparent
    };
    uint64_t version = 0;
    // The runs of every row in one array, row y's from first[y] to first[y + 1]: rows are
    // read one after the other while drawing, so they sit one after the other in memory.
    std::vector<uint32_t> first;
    std::vector<Run> runs;

    void build(const Texture& t) {
        version = t.version();
        const Image& img = t.image();
        first.assign(static_cast<size_t>(img.height) + 1, 0);
        runs.clear();
        for (int y = 0; y < img.height; ++y) {
            first[y] = static_cast<uint32_t>(runs.size());
            const uint8_t* p = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
            for (int x = 0; x < img.width; ++x) {
                const uint8_t a = p[4 * x + 3];
                const uint8_t kind = a == 0 ? 0 : a == 255 ? 1 : 2;
                if (runs.size() > first[y] && runs.back().kind == kind) {
                    runs.back().end = x + 1;
                } else {
                    runs.push_back({x, x + 1, kind});
                }
            }
        }
        first[img.height] = static_cast<uint32_t>(runs.size());
    }
};

// What the kernels of one quad need.
struct SoftwareCanvas::Setup {
    const Image* tex = nullptr;
    Shade shade{};
    Kernels k{};
    TexelBox box{};
    int64_t du = 0, dv = 0;     // texel change per pixel along a row, fixed point
    bool copyOpaque = false;    // opaque texel runs are copied as they are (over, untinted)
    bool coversOpaque = false;  // opaque texel runs hide what lies below (over, opacity 255)
    bool coversAll = false;     // every pixel of the quad hides what lies below (opaque plain fill)
};

// One row piece of a quad. `u` (and `v`) say where in the texture the piece starts: the texel
// column for Copy and Unit, fixed-point coordinates for Step (u) and Affine (u, v).
struct SoftwareCanvas::Span {
    enum Kind : uint8_t { Copy, Unit, Step, Affine };
    int32_t y, x, n;
    int32_t ty;  // texel row (Copy, Unit, Step)
    int64_t u, v;
    Kind kind;
    uint32_t setup;  // index into the frame's setups (deferred drawing only)
};

// Per picture row, the pixels that a later opaque draw of the frame covers: sorted, disjoint,
// non-touching [begin, end) intervals.
struct SoftwareCanvas::Coverage {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> rows;
    std::vector<uint8_t> full;
    int32_t width = 0;

    void reset(int w, int h) {
        width = w;
        rows.resize(static_cast<size_t>(h));
        for (auto& r : rows) r.clear();  // keeps the capacity for the next frame
        full.assign(static_cast<size_t>(h), 0);
    }
    // Calls f(begin, end) for each uncovered piece of [x0, x1) on row y.
    template <class F>
    void forUncovered(int y, int32_t x0, int32_t x1, F&& f) const {
        if (full[y]) return;
        const auto& r = rows[y];
        int32_t x = x0;
        auto it = std::lower_bound(r.begin(), r.end(), x0, [](const auto& iv, int32_t v) { return iv.second <= v; });
        for (; it != r.end(); ++it) {
            const auto [b, e] = *it;
            if (b >= x1) break;
            if (b > x) f(x, b);
            x = e;
            if (x >= x1) return;
        }
        if (x < x1) f(x, x1);
    }
    // Narrows [x0, x1) on row y to the part from its first to its last uncovered pixel;
    // false when every pixel of it is covered.
    bool narrowToUncovered(int y, int32_t& x0, int32_t& x1) const {
        if (full[y]) return false;
        const auto& r = rows[y];
        if (r.empty()) return true;
        auto first = std::lower_bound(r.begin(), r.end(), x0, [](const auto& iv, int32_t v) { return iv.second <= v; });
        if (first != r.end() && first->first <= x0) x0 = first->second;  // intervals never touch
        if (x0 >= x1) return false;
        auto last =
            std::lower_bound(r.begin(), r.end(), x1 - 1, [](const auto& iv, int32_t v) { return iv.second <= v; });
        if (last != r.end() && last->first <= x1 - 1) x1 = last->first;
        return x0 < x1;
    }
    void add(int y, int32_t x0, int32_t x1) {
        auto& r = rows[y];
        // The first interval that ends at or after x0 (touching ones merge).
        auto it = std::lower_bound(r.begin(), r.end(), x0, [](const auto& iv, int32_t x) { return iv.second < x; });
        if (it == r.end() || it->first > x1) {
            r.insert(it, {x0, x1});
        } else {
            it->first = std::min(it->first, x0);
            auto last = it;
            while (last + 1 != r.end() && (last + 1)->first <= x1) ++last;
            it->second = std::max({it->second, last->second, x1});
            r.erase(it + 1, last + 1);
        }
        if (r.size() == 1 && r[0].first <= 0 && r[0].second >= width) full[y] = 1;
    }
};

// A frame's quads, kept until endFrame, and the scratch reused from frame to frame.
struct SoftwareCanvas::Recorded {
    struct Item {
        // Held by pointer while the quad is copied, so the texture must live until endFrame() has
        // drawn it.
        const Texture* texture;
        Quad quad;
        BlendFunc blend;
    };
    std::vector<Item> items;
    std::vector<Setup> setups;
    std::vector<Span> spans;
    Coverage coverage;
};

[[gnu::always_inline]] inline void SoftwareCanvas::runSpan(uint8_t* pixels, size_t stride, const Span& sp,
                                                           const Setup& st) {
    uint8_t* d = pixels + static_cast<size_t>(sp.y) * stride + static_cast<size_t>(sp.x) * 4;
    const Image& tex = *st.tex;
    const uint8_t* texRow = tex.rgba.data() + static_cast<size_t>(sp.ty) * tex.width * 4;
    switch (sp.kind) {
        case Span::Copy:
            std::memcpy(d, texRow + sp.u * 4, static_cast<size_t>(sp.n) * 4);
            break;
        case Span::Unit:
            st.k.unit(d, texRow + sp.u * 4, sp.n, st.shade);
            break;
        case Span::Step:
            st.k.step(d, texRow, sp.n, sp.u, st.du, st.box.uMin, st.box.uMax, st.shade);
            break;
        case Span::Affine:
            st.k.affine(d, tex.rgba.data(), static_cast<size_t>(tex.width) * 4, sp.n, sp.u, sp.v, st.du, st.dv, st.box,
                        st.shade);
            break;
    }
}

// The same span moved `off` pixels to the right (and `off` shorter).
inline SoftwareCanvas::Span SoftwareCanvas::advanceSpan(Span sp, int32_t off, const Setup& st) {
    sp.x += off;
    sp.n -= off;
    switch (sp.kind) {
        case Span::Copy:
        case Span::Unit:
            sp.u += off;
            break;
        case Span::Step:
            sp.u += st.du * off;
            break;
        case Span::Affine:
            sp.u += st.du * off;
            sp.v += st.dv * off;
            break;
    }
    return sp;
}

SoftwareCanvas::SoftwareCanvas(int width, int height, Rect area)
    : image_(std::max(width, 0), std::max(height, 0), Color4B{0, 0, 0, 255}), area_(area) {}

// Defaulted here, where Scratch is a complete type, because deleting it needs its definition.
SoftwareCanvas::~SoftwareCanvas() = default;
SoftwareCanvas::SoftwareCanvas(SoftwareCanvas&&) noexcept = default;
SoftwareCanvas& SoftwareCanvas::operator=(SoftwareCanvas&&) noexcept = default;

void SoftwareCanvas::clearTextureCache() {
    rows_.clear();
}

namespace {
void fillPixels(uint8_t* p, size_t n, Color4B color) {
    if (n == 0) return;
    const uint8_t px[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(p, px, 4);
    // Doubling copies: fills the pixels in log(n) memcpy calls.
    size_t done = 1;
    while (done < n) {
        size_t chunk = std::min(done, n - done);
        std::memcpy(p + done * 4, p, chunk * 4);
        done += chunk;
    }
}
}  // namespace

void SoftwareCanvas::clear(Color4B color) {
    if (framing_) {
        recorded_->items.clear();
        frameClear_ = color;
        return;
    }
    fillPixels(image_.rgba.data(), image_.rgba.size() / 4, color);
}

void SoftwareCanvas::setVisibleArea(Rect area) {
    if (framing_) endFrame();  // the recorded quads were meant for the old mapping
    area_ = area;
}

Image SoftwareCanvas::takeImage() {
    if (framing_) endFrame();
    Image out = std::move(image_);
    // The canvas stays usable at the same size, opaque black again; the size comes from out
    // because image_ has been moved from.
    image_ = Image(out.width, out.height, Color4B{0, 0, 0, 255});
    return out;
}

void SoftwareCanvas::beginFrame(Color4B clearColor) {
    if (framing_) endFrame();
    if (!recorded_) recorded_ = std::make_unique<Recorded>();
    recorded_->items.clear();
    frameClear_ = clearColor;
    framing_ = true;
}

void SoftwareCanvas::endFrame() {
    if (!framing_) return;
    framing_ = false;
    Recorded& r = *recorded_;
    const int W = image_.width, H = image_.height;
    if (W <= 0 || H <= 0) {
        r.items.clear();
        return;
    }
    r.setups.clear();
    r.spans.clear();
    r.coverage.reset(W, H);
    // Last quad first: each keeps only what the quads after it leave uncovered, and then adds
    // its own opaque pixels to the cover.
    for (auto it = r.items.rbegin(); it != r.items.rend(); ++it) {
        Setup setup;
        size_t first = r.setups.size();  // this quad's setups start here
        rasterize(it->texture, it->quad, it->blend, setup, &r.coverage, [&](const Span& sp, bool covers) {
            r.coverage.forUncovered(sp.y, sp.x, sp.x + sp.n, [&](int32_t b, int32_t e) {
                // The two triangles of a bent quad step through the texture differently.
                if (r.setups.size() == first || r.setups.back().du != setup.du || r.setups.back().dv != setup.dv)
                    r.setups.push_back(setup);
                Span piece = advanceSpan(sp, b - sp.x, setup);
                piece.n = e - b;
                piece.setup = static_cast<uint32_t>(r.setups.size() - 1);
                r.spans.push_back(piece);
            });
            if (covers) r.coverage.add(sp.y, sp.x, sp.x + sp.n);
        });
    }
    uint8_t* const pixels = image_.rgba.data();
    const size_t stride = static_cast<size_t>(W) * 4;
    for (int y = 0; y < H; ++y)
        r.coverage.forUncovered(y, 0, W, [&](int32_t b, int32_t e) {
            fillPixels(pixels + y * stride + static_cast<size_t>(b) * 4, static_cast<size_t>(e - b), frameClear_);
        });
    // The spans were gathered last quad first: drawing them backwards keeps the quads' order.
    for (auto it = r.spans.rbegin(); it != r.spans.rend(); ++it) runSpan(pixels, stride, *it, r.setups[it->setup]);
    r.items.clear();
}

void SoftwareCanvas::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!quads || image_.width <= 0 || image_.height <= 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    if (framing_) {
        for (size_t i = 0; i < count; ++i) recorded_->items.push_back({texture, quads[i], blend});
        return;
    }
    for (size_t i = 0; i < count; ++i) drawQuad(texture, quads[i], blend);
}

void SoftwareCanvas::drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) {
    Setup setup;
    uint8_t* const pixels = image_.rgba.data();
    const size_t stride = static_cast<size_t>(image_.width) * 4;
    rasterize(texture, quad, blend, setup, nullptr, [&](const Span& sp, bool) { runSpan(pixels, stride, sp, setup); });
}

SoftwareCanvas::TextureRows* SoftwareCanvas::rowsFor(const Texture& texture) {
    auto& slot = rows_[texture.id()];
    if (!slot) {
        slot = std::make_unique<TextureRows>();
        slot->build(texture);
    } else if (slot->version != texture.version()) {
        slot->build(texture);
    }
    return slot.get();
}

template <class Emit>
bool SoftwareCanvas::rasterize(const Texture* texture, const Quad& quad, BlendFunc blend, Setup& setup,
                               const Coverage* hidden, Emit&& emit) {
    if (!(area_.size.width > 0) || !(area_.size.height > 0)) return false;
    const int W = image_.width, H = image_.height;
    const double kx = W / static_cast<double>(area_.size.width);
    const double ky = H / static_cast<double>(area_.size.height);
    const double top = static_cast<double>(area_.origin.y) + area_.size.height;

    P q[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = {(quad.pos[i].x - static_cast<double>(area_.origin.x)) * kx, (top - quad.pos[i].y) * ky};
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return false;
        if (texture) {
            uv[i] = {quad.uv[i].x, quad.uv[i].y};
            if (!std::isfinite(uv[i].x) || !std::isfinite(uv[i].y)) return false;
        } else {
            uv[i] = {0, 0};
        }
    }

    const Mode mode = modeOf(blend);
    const Color4B c = quad.color;
    // Both fast pairs scale the source by its alpha: a quad of opacity 0 changes nothing.
    if (mode != Mode::General && c.a == 0) return false;
    const bool tinted = !(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    setup.shade = Shade{{c.r, c.g, c.b, c.a}, blend.src, blend.dst};
    setup.k = pickKernels(mode, tinted);
    setup.copyOpaque = mode == Mode::Over && !tinted;
    // "Over" with an opaque source stores the source: whatever lay below is gone.
    setup.coversOpaque = mode == Mode::Over && c.a == 255;
    setup.coversAll = setup.coversOpaque && !texture;

    const Image& tex = texture ? texture->image() : whiteTexel();
    setup.tex = &tex;
    TexelBox& box = setup.box;
    {
        double uLo = std::min({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
        double uHi = std::max({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
        double vLo = std::min({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
        double vHi = std::max({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
        box.uMin = clampToInt(std::floor(uLo), 0, tex.width - 1);
        box.uMax = std::max(box.uMin, clampToInt(std::ceil(uHi) - 1, 0, tex.width - 1));
        box.vMin = clampToInt(std::floor(vLo), 0, tex.height - 1);
        box.vMax = std::max(box.vMin, clampToInt(std::ceil(vHi) - 1, 0, tex.height - 1));
    }

    // Axis-aligned and unrotated in both pixel and texel space (sprites, tiles, backgrounds):
    // one texel row per picture row, texel columns stepping by a constant.
    const bool axisAligned = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x &&
                             uv[0].y == uv[1].y && uv[2].y == uv[3].y && uv[0].x == uv[2].x && uv[1].x == uv[3].x;
    if (axisAligned) {
        const double w = q[1].x - q[0].x, h = q[2].y - q[0].y;
        if (w == 0 || h == 0) return false;
        const double xMin = std::min(q[0].x, q[1].x), xMax = std::max(q[0].x, q[1].x);
        const double yMin = std::min(q[0].y, q[2].y), yMax = std::max(q[0].y, q[2].y);
        // Pixels whose centre lies in [min, max).
        const int px0 = clampToInt(std::ceil(xMin - 0.5), 0, W);
        const int px1 = clampToInt(std::ceil(xMax - 0.5), 0, W);
        const int py0 = clampToInt(std::ceil(yMin - 0.5), 0, H);
        const int py1 = clampToInt(std::ceil(yMax - 0.5), 0, H);
        const int n = px1 - px0;
        if (n <= 0 || py1 <= py0) return false;
        const double du = (uv[1].x - uv[0].x) / w;
        const double dv = (uv[2].y - uv[0].y) / h;
        const double uFirst = uv[0].x + (px0 + 0.5 - q[0].x) * du;

        // One texel per pixel, left to right: runs of the texture row can be skipped or copied.
        const double uStart = std::floor(uFirst);
        const bool unit = std::abs(du - 1) < 1e-6 && uStart >= box.uMin && uStart + n - 1 <= box.uMax;
        TextureRows* rows = unit && texture && mode != Mode::General ? rowsFor(*texture) : nullptr;
        const int64_t uFix = toFix(uFirst);
        setup.du = toFix(du);
        const int tx0 = unit ? static_cast<int>(uStart) : 0;

        for (int py = py0; py < py1; ++py) {
            // Only the part of the row from its first to its last pixel left uncovered.
            int32_t x0 = px0, x1 = px1;
            if (hidden && !hidden->narrowToUncovered(py, x0, x1)) continue;
            const double v = uv[0].y + (py + 0.5 - q[0].y) * dv;
            const int ty = clampToInt(v, box.vMin, box.vMax);  // truncation is floor here: vMin >= 0
            if (!unit) {
                emit(advanceSpan(Span{py, px0, x1 - px0, ty, uFix, 0, Span::Step, 0}, x0 - px0, setup),
                     setup.coversAll);
            } else if (!rows) {
                emit(Span{py, x0, x1 - x0, ty, tx0 + (x0 - px0), 0, Span::Unit, 0}, false);
            } else {
                const TextureRows::Run* runs = rows->runs.data() + rows->first[ty];
                const size_t runCount = rows->first[ty + 1] - rows->first[ty];
                // The run holding txFirst (runs cover the row from 0): a binary search whose steps
                // compile to conditional moves, as its branches would be mispredicted half the time.
                const TextureRows::Run* it = runs;
                const int txFirst = tx0 + (x0 - px0);
                for (size_t len = runCount; len > 1;) {
                    const size_t half = len / 2;
                    it = it[half].begin <= txFirst ? it + half : it;
                    len -= half;
                }
                const int end = tx0 + (x1 - px0);
                for (int x = tx0 + (x0 - px0); x < end; ++it) {
                    const int stop = std::min<int>(it->end, end);
                    const int32_t px = px0 + (x - tx0);
                    if (it->kind == 1) {
                        emit(Span{py, px, stop - x, ty, x, 0, setup.copyOpaque ? Span::Copy : Span::Unit, 0},
                             setup.coversOpaque);
                    } else if (it->kind == 2) {
                        emit(Span{py, px, stop - x, ty, x, 0, Span::Unit, 0}, false);
                    }
                    x = stop;
                }
            }
        }
        return true;
    }

    // Any other quad: one parallelogram, or two triangles when the corners do not form one.
    struct Piece {
        P o, e1, e2;   // corner and edge vectors in pixels
        P uo, u1, u2;  // uv of the corner and uv change along each edge
        Shape shape;
    };
    auto sub = [](P a, P b) { return P{a.x - b.x, a.y - b.y}; };
    auto near = [](P a, P b, double tol) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; };
    Piece pieces[2];
    int pieceCount = 0;
    const P q3 = {q[1].x + q[2].x - q[0].x, q[1].y + q[2].y - q[0].y};
    const P uv3 = {uv[1].x + uv[2].x - uv[0].x, uv[1].y + uv[2].y - uv[0].y};
    if (near(q3, q[3], 1e-3) && near(uv3, uv[3], 1e-3)) {
        pieces[pieceCount++] = {
            q[0], sub(q[1], q[0]), sub(q[2], q[0]), uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::Parallelogram};
    } else {
        pieces[pieceCount++] = {
            q[0], sub(q[1], q[0]), sub(q[2], q[0]), uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::FirstHalf};
        pieces[pieceCount++] = {
            q[1], sub(q[3], q[1]), sub(q[2], q[1]), uv[1], sub(uv[3], uv[1]), sub(uv[2], uv[1]), Shape::SecondHalf};
    }

    bool drew = false;
    for (int pi = 0; pi < pieceCount; ++pi) {
        const Piece& pc = pieces[pi];
        const double det = pc.e1.x * pc.e2.y - pc.e1.y * pc.e2.x;
        if (!(std::abs(det) > 1e-9) || !std::isfinite(det)) continue;  // no area: nothing to fill
        // (s, t) of a pixel-space point: the inverse of p = o + s * e1 + t * e2.
        const double sx = pc.e2.y / det, sy = -pc.e2.x / det;
        const double tx = -pc.e1.y / det, ty = pc.e1.x / det;
        const double s0 = -(pc.o.x * sx + pc.o.y * sy), t0 = -(pc.o.x * tx + pc.o.y * ty);
        // Texel change per pixel along a row.
        const double duDx = sx * pc.u1.x + tx * pc.u2.x, dvDx = sx * pc.u1.y + tx * pc.u2.y;
        const int64_t duFix = toFix(duDx), dvFix = toFix(dvDx);

        double yLo = std::min({pc.o.y, pc.o.y + pc.e1.y, pc.o.y + pc.e2.y});
        double yHi = std::max({pc.o.y, pc.o.y + pc.e1.y, pc.o.y + pc.e2.y});
        if (pc.shape == Shape::Parallelogram) {
            yLo = std::min(yLo, pc.o.y + pc.e1.y + pc.e2.y);
            yHi = std::max(yHi, pc.o.y + pc.e1.y + pc.e2.y);
        }
        const int py0 = clampToInt(std::floor(yLo), 0, H - 1);
        const int py1 = clampToInt(std::ceil(yHi), 0, H - 1);
        const double invSx = sx != 0 ? 1 / sx : 0, invTx = tx != 0 ? 1 / tx : 0;
        const double invSum = sx + tx != 0 ? 1 / (sx + tx) : 0;

        for (int py = py0; py <= py1; ++py) {
            if (hidden && hidden->full[py]) continue;
            const double yc = py + 0.5;
            const double sRow = s0 + sy * yc, tRow = t0 + ty * yc;
            double lo = -1e18, hi = 1e18;
            if (!narrow(sx, invSx, sRow, 0, 1, lo, hi) || !narrow(tx, invTx, tRow, 0, 1, lo, hi)) continue;
            if (pc.shape != Shape::Parallelogram && !narrow(sx + tx, invSum, sRow + tRow, -1e18, 1, lo, hi)) continue;
            // A pixel or so wider than the exact span; the ends are then checked one by one.
            int a = clampToInt(lo - 1.5, 0, W - 1);
            int b = clampToInt(hi + 0.5, 0, W - 1);
            auto inside = [&](int px) {
                const double xc = px + 0.5;
                return insideShape(pc.shape, sRow + sx * xc, tRow + tx * xc);
            };
            while (a <= b && !inside(a)) ++a;
            while (b >= a && !inside(b)) --b;
            if (a > b) continue;
            int32_t x0 = a, x1 = b + 1;
            if (hidden && !hidden->narrowToUncovered(py, x0, x1)) continue;
            a = x0;
            b = x1 - 1;
            const double xc = a + 0.5;
            const double s = sRow + sx * xc, t = tRow + tx * xc;
            const double u = pc.uo.x + s * pc.u1.x + t * pc.u2.x;
            const double v = pc.uo.y + s * pc.u1.y + t * pc.u2.y;
            setup.du = duFix;
            setup.dv = dvFix;
            emit(Span{py, a, b - a + 1, 0, toFix(u), toFix(v), Span::Affine, 0}, setup.coversAll);
            drew = true;
        }
    }
    return drew;
}

Image renderScreenshot(const Director& director, int width, int height) {
    Size design = director.getWinSize();
    if (!(design.width > 0) || !(design.height > 0)) design = {1280, 720};
    SoftwareCanvas canvas(width, height, Rect(0, 0, design.width, design.height));
    canvas.beginFrame({0, 0, 0, 255});
    director.drawScene(canvas);
    canvas.endFrame();
    Image image = canvas.takeImage();
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace engine
