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
inline uint8_t sat(uint32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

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
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcColor: return s[ch];
        case BlendFactor::OneMinusSrcColor: return 255u - s[ch];
        case BlendFactor::SrcAlpha: return s[3];
        case BlendFactor::OneMinusSrcAlpha: return 255u - s[3];
        case BlendFactor::DstAlpha: return d[3];
        case BlendFactor::OneMinusDstAlpha: return 255u - d[3];
        case BlendFactor::DstColor: return d[ch];
        case BlendFactor::OneMinusDstColor: return 255u - d[ch];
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
inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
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

// Span kernels. `d` is the first destination pixel of the span, n pixels long.
using UnitSpan = void (*)(uint8_t* d, const uint8_t* texels, int n, const Shade& sh);
using StepSpan = void (*)(uint8_t* d, const uint8_t* texRow, int n, int64_t u, int64_t du, int uMin, int uMax,
                          const Shade& sh);
using AffineSpan = void (*)(uint8_t* d, const Image& tex, int n, int64_t u, int64_t v, int64_t du, int64_t dv,
                            const TexelBox& box, const Shade& sh);

template <Mode M, bool T>
void unitSpan(uint8_t* d, const uint8_t* texels, int n, const Shade& sh) {
    for (int i = 0; i < n; ++i) blendPixel<M, T>(d + 4 * i, texels + 4 * i, sh);
}

template <Mode M, bool T>
void stepSpan(uint8_t* d, const uint8_t* texRow, int n, int64_t u, int64_t du, int uMin, int uMax, const Shade& sh) {
    for (int i = 0; i < n; ++i, u += du) blendPixel<M, T>(d + 4 * i, texRow + 4 * fixToTexel(u, uMin, uMax), sh);
}

template <Mode M, bool T>
void affineSpan(uint8_t* d, const Image& tex, int n, int64_t u, int64_t v, int64_t du, int64_t dv, const TexelBox& box,
                const Shade& sh) {
    const uint8_t* base = tex.rgba.data();
    const size_t stride = static_cast<size_t>(tex.width) * 4;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        int tx = fixToTexel(u, box.uMin, box.uMax);
        int ty = fixToTexel(v, box.vMin, box.vMax);
        blendPixel<M, T>(d + 4 * i, base + ty * stride + 4 * static_cast<size_t>(tx), sh);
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
        case Mode::Over: return tinted ? kernelsFor<Mode::Over, true>() : kernelsFor<Mode::Over, false>();
        case Mode::Add: return tinted ? kernelsFor<Mode::Add, true>() : kernelsFor<Mode::Add, false>();
        case Mode::General: break;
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
        case Shape::Parallelogram: return s >= 0 && s < 1 && t >= 0 && t < 1;
        case Shape::FirstHalf: return s >= 0 && t >= 0 && s + t < 1;
        case Shape::SecondHalf: return s > 0 && t >= 0 && s + t <= 1;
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
    std::vector<uint8_t> built;  // per texture row: runs computed yet (rows are summarised on first use)
    std::vector<std::vector<Run>> runs;

    void reset(const Texture& t) {
        version = t.version();
        built.assign(static_cast<size_t>(t.height()), 0);
        runs.assign(static_cast<size_t>(t.height()), {});
    }

    const std::vector<Run>& row(const Image& img, int y) {
        if (!built[y]) {
            std::vector<Run>& out = runs[y];
            const uint8_t* p = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
            for (int x = 0; x < img.width; ++x) {
                uint8_t a = p[4 * x + 3];
                uint8_t kind = a == 0 ? 0 : a == 255 ? 1 : 2;
                if (!out.empty() && out.back().kind == kind) {
                    out.back().end = x + 1;
                } else {
                    out.push_back({x, x + 1, kind});
                }
            }
            built[y] = 1;
        }
        return runs[y];
    }
};

SoftwareCanvas::SoftwareCanvas(int width, int height, Rect area)
    : image_(std::max(width, 0), std::max(height, 0), Color4B{0, 0, 0, 255}), area_(area) {}

SoftwareCanvas::~SoftwareCanvas() = default;
SoftwareCanvas::SoftwareCanvas(SoftwareCanvas&&) noexcept = default;
SoftwareCanvas& SoftwareCanvas::operator=(SoftwareCanvas&&) noexcept = default;

void SoftwareCanvas::clearTextureCache() { rows_.clear(); }

void SoftwareCanvas::clear(Color4B color) {
    uint8_t px[4] = {color.r, color.g, color.b, color.a};
    uint8_t* p = image_.rgba.data();
    const size_t n = image_.rgba.size() / 4;
    if (n == 0) return;
    std::memcpy(p, px, 4);
    // Doubling copies: fills the picture in log(n) memcpy calls.
    size_t done = 1;
    while (done < n) {
        size_t chunk = std::min(done, n - done);
        std::memcpy(p + done * 4, p, chunk * 4);
        done += chunk;
    }
}

void SoftwareCanvas::setVisibleArea(Rect area) { area_ = area; }

Image SoftwareCanvas::takeImage() {
    Image out = std::move(image_);
    image_ = Image(out.width, out.height, Color4B{0, 0, 0, 255});
    return out;
}

void SoftwareCanvas::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!quads || image_.width <= 0 || image_.height <= 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    for (size_t i = 0; i < count; ++i) drawQuad(texture, quads[i], blend);
}

void SoftwareCanvas::drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) {
    if (!(area_.size.width > 0) || !(area_.size.height > 0)) return;
    const int W = image_.width, H = image_.height;
    const double kx = W / static_cast<double>(area_.size.width);
    const double ky = H / static_cast<double>(area_.size.height);
    const double top = static_cast<double>(area_.origin.y) + area_.size.height;

    P q[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = {(quad.pos[i].x - static_cast<double>(area_.origin.x)) * kx, (top - quad.pos[i].y) * ky};
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return;
        if (texture) {
            uv[i] = {quad.uv[i].x, quad.uv[i].y};
            if (!std::isfinite(uv[i].x) || !std::isfinite(uv[i].y)) return;
        } else {
            uv[i] = {0, 0};
        }
    }

    const Mode mode = modeOf(blend);
    const Color4B c = quad.color;
    // Both fast pairs scale the source by its alpha: a quad of opacity 0 changes nothing.
    if (mode != Mode::General && c.a == 0) return;
    const bool tinted = !(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    const Shade shade{{c.r, c.g, c.b, c.a}, blend.src, blend.dst};
    const Kernels k = pickKernels(mode, tinted);

    const Image& tex = texture ? texture->image() : whiteTexel();
    TexelBox box{};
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
    uint8_t* const pixels = image_.rgba.data();
    const size_t stride = static_cast<size_t>(W) * 4;
    const size_t texStride = static_cast<size_t>(tex.width) * 4;

    // Axis-aligned and unrotated in both pixel and texel space (sprites, tiles, backgrounds):
    // one texel row per picture row, texel columns stepping by a constant.
    const bool axisAligned = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x &&
                             uv[0].y == uv[1].y && uv[2].y == uv[3].y && uv[0].x == uv[2].x && uv[1].x == uv[3].x;
    if (axisAligned) {
        const double w = q[1].x - q[0].x, h = q[2].y - q[0].y;
        if (w == 0 || h == 0) return;
        const double xMin = std::min(q[0].x, q[1].x), xMax = std::max(q[0].x, q[1].x);
        const double yMin = std::min(q[0].y, q[2].y), yMax = std::max(q[0].y, q[2].y);
        // Pixels whose centre lies in [min, max).
        const int px0 = clampToInt(std::ceil(xMin - 0.5), 0, W);
        const int px1 = clampToInt(std::ceil(xMax - 0.5), 0, W);
        const int py0 = clampToInt(std::ceil(yMin - 0.5), 0, H);
        const int py1 = clampToInt(std::ceil(yMax - 0.5), 0, H);
        const int n = px1 - px0;
        if (n <= 0 || py1 <= py0) return;
        const double du = (uv[1].x - uv[0].x) / w;
        const double dv = (uv[2].y - uv[0].y) / h;
        const double uFirst = uv[0].x + (px0 + 0.5 - q[0].x) * du;

        // One texel per pixel, left to right: runs of the texture row can be skipped or copied.
        const double uStart = std::floor(uFirst);
        const bool unit = std::abs(du - 1) < 1e-6 && uStart >= box.uMin && uStart + n - 1 <= box.uMax;
        TextureRows* rows = nullptr;
        if (unit && texture && mode != Mode::General) {
            auto& slot = rows_[texture->id()];
            if (!slot) {
                slot = std::make_unique<TextureRows>();
                slot->reset(*texture);
            } else if (slot->version != texture->version()) {
                slot->reset(*texture);
            }
            rows = slot.get();
        }
        const bool copyOpaque = mode == Mode::Over && !tinted;
        const int64_t uFix = toFix(uFirst), duFix = toFix(du);
        const int tx0 = unit ? static_cast<int>(uStart) : 0;

        for (int py = py0; py < py1; ++py) {
            const double v = uv[0].y + (py + 0.5 - q[0].y) * dv;
            const int ty = clampToInt(v, box.vMin, box.vMax);  // truncation is floor here: vMin >= 0
            const uint8_t* texRow = tex.rgba.data() + ty * texStride;
            uint8_t* d = pixels + py * stride + static_cast<size_t>(px0) * 4;
            if (!unit) {
                k.step(d, texRow, n, uFix, duFix, box.uMin, box.uMax, shade);
            } else if (!rows) {
                k.unit(d, texRow + static_cast<size_t>(tx0) * 4, n, shade);
            } else {
                const auto& runs = rows->row(tex, ty);
                auto it = std::upper_bound(runs.begin(), runs.end(), tx0,
                                           [](int x, const TextureRows::Run& r) { return x < r.begin; });
                --it;  // the run holding tx0 (runs cover the row from 0)
                int x = tx0;
                const int end = tx0 + n;
                for (; x < end; ++it) {
                    const int stop = std::min<int>(it->end, end);
                    uint8_t* dp = d + static_cast<size_t>(x - tx0) * 4;
                    const uint8_t* sp = texRow + static_cast<size_t>(x) * 4;
                    if (it->kind == 1 && copyOpaque) {
                        std::memcpy(dp, sp, static_cast<size_t>(stop - x) * 4);
                    } else if (it->kind != 0) {
                        k.unit(dp, sp, stop - x, shade);
                    }
                    x = stop;
                }
            }
        }
        return;
    }

    // Any other quad: one parallelogram, or two triangles when the corners do not form one.
    struct Piece {
        P o, e1, e2;    // corner and edge vectors in pixels
        P uo, u1, u2;   // uv of the corner and uv change along each edge
        Shape shape;
    };
    auto sub = [](P a, P b) { return P{a.x - b.x, a.y - b.y}; };
    auto near = [](P a, P b, double tol) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; };
    Piece pieces[2];
    int pieceCount = 0;
    const P q3 = {q[1].x + q[2].x - q[0].x, q[1].y + q[2].y - q[0].y};
    const P uv3 = {uv[1].x + uv[2].x - uv[0].x, uv[1].y + uv[2].y - uv[0].y};
    if (near(q3, q[3], 1e-3) && near(uv3, uv[3], 1e-3)) {
        pieces[pieceCount++] = {q[0], sub(q[1], q[0]), sub(q[2], q[0]),
                                uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::Parallelogram};
    } else {
        pieces[pieceCount++] = {q[0], sub(q[1], q[0]), sub(q[2], q[0]),
                                uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::FirstHalf};
        pieces[pieceCount++] = {q[1], sub(q[3], q[1]), sub(q[2], q[1]),
                                uv[1], sub(uv[3], uv[1]), sub(uv[2], uv[1]), Shape::SecondHalf};
    }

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
            const double xc = a + 0.5;
            const double s = sRow + sx * xc, t = tRow + tx * xc;
            const double u = pc.uo.x + s * pc.u1.x + t * pc.u2.x;
            const double v = pc.uo.y + s * pc.u1.y + t * pc.u2.y;
            k.affine(pixels + py * stride + static_cast<size_t>(a) * 4, tex, b - a + 1, toFix(u), toFix(v),
                     toFix(duDx), toFix(dvDx), box, shade);
        }
    }
}

Image renderScreenshot(const Director& director, int width, int height) {
    Size design = director.getWinSize();
    if (!(design.width > 0) || !(design.height > 0)) design = {1280, 720};
    SoftwareCanvas canvas(width, height, Rect(0, 0, design.width, design.height));
    canvas.clear({0, 0, 0, 255});
    director.drawScene(canvas);
    Image image = canvas.takeImage();
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace engine
