#include "software/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace engine::raster {

namespace {

struct P {
    double x, y;
};

inline int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;  // NaN lands here too
    if (v > hi) return hi;
    return static_cast<int>(v);
}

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

// The quad's corners in picture pixels (y down) and texels; false when any is not finite.
bool mapCorners(const Target& target, const Texture* texture, const Quad& quad, P q[4], P uv[4]) {
    const Rect& area = target.area;
    const double kx = target.width / static_cast<double>(area.size.width);
    const double ky = target.height / static_cast<double>(area.size.height);
    const double top = static_cast<double>(area.origin.y) + area.size.height;
    for (int i = 0; i < 4; ++i) {
        q[i] = {(quad.pos[i].x - static_cast<double>(area.origin.x)) * kx, (top - quad.pos[i].y) * ky};
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return false;
        if (texture) {
            uv[i] = {quad.uv[i].x, quad.uv[i].y};
            if (!std::isfinite(uv[i].x) || !std::isfinite(uv[i].y)) return false;
        } else {
            uv[i] = {0, 0};
        }
    }
    return true;
}

TexelBox texelBox(const P uv[4], const Image& tex) {
    const double uLo = std::min({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
    const double uHi = std::max({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
    const double vLo = std::min({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
    const double vHi = std::max({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
    TexelBox box;
    box.uMin = clampToInt(std::floor(uLo), 0, tex.width - 1);
    box.uMax = std::max(box.uMin, clampToInt(std::ceil(uHi) - 1, 0, tex.width - 1));
    box.vMin = clampToInt(std::floor(vLo), 0, tex.height - 1);
    box.vMax = std::max(box.vMin, clampToInt(std::ceil(vHi) - 1, 0, tex.height - 1));
    return box;
}

// The texel runs of one texture row as spans of picture row py, from texel column txFirst up
// to `end`, cut to what `hidden` (may be null) leaves uncovered; the picture column of texel
// column tx is px0 + (tx - tx0).
void emitRuns(const TexelRuns& runs, int ty, int py, int px0, int tx0, int txFirst, int end, const Setup& setup,
              Coverage* hidden, std::vector<Span>& spans) {
    const TexelRuns::Run* row = runs.runs.data() + runs.first[ty];
    const size_t runCount = runs.first[ty + 1] - runs.first[ty];
    // The run holding txFirst (runs cover the row from 0): a binary search whose steps
    // compile to conditional moves, as its branches would be mispredicted half the time.
    const TexelRuns::Run* it = row;
    for (size_t len = runCount; len > 1;) {
        const size_t half = len / 2;
        it = it[half].begin <= txFirst ? it + half : it;
        len -= half;
    }
    const Span::Kind opaqueKind = setup.copyOpaque ? Span::Copy : Span::Unit;
    for (int x = txFirst; x < end; ++it) {
        const int stop = std::min<int>(it->end, end);
        if (it->kind != RunKind::Transparent) {
            const bool opaque = it->kind == RunKind::Opaque;
            const int32_t px = px0 + (x - tx0), pxEnd = px0 + (stop - tx0);
            const Span::Kind kind = opaque ? opaqueKind : Span::Unit;
            const bool covers = opaque && setup.coversOpaque;
            auto piece = [&](int32_t b, int32_t e) {
                spans.push_back({py, b, e - b, ty, tx0 + (b - px0), 0, kind, 0});
                if (covers && hidden) hidden->add(py, b, e);
            };
            forUncoveredOf(hidden, py, px, pxEnd, piece);
        }
        x = stop;
    }
}

// Axis-aligned and unrotated in both pixel and texel space (sprites, tiles, backgrounds):
// one texel row per picture row, texel columns stepping by a constant.
bool rasterizeAxisAligned(const Target& target, const Texture* texture, const P q[4], const P uv[4], Mode mode,
                          TexelRunCache& runCache, Coverage* hidden, Setup& setup, std::vector<Span>& spans) {
    const int W = target.width, H = target.height;
    const TexelBox& box = setup.box;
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
    const TexelRuns* runs = unit && texture && mode != Mode::General ? &runCache.runsFor(*texture) : nullptr;
    const int64_t uFix = toFix(uFirst);
    setup.du[0] = toFix(du);
    const int tx0 = unit ? static_cast<int>(uStart) : 0;

    for (int py = py0; py < py1; ++py) {
        // Only the part of the row from its first to its last pixel left uncovered.
        int32_t x0 = px0, x1 = px1;
        if (hidden && !hidden->narrowToUncovered(py, x0, x1)) continue;
        const double v = uv[0].y + (py + 0.5 - q[0].y) * dv;
        const int ty = clampToInt(v, box.vMin, box.vMax);  // truncation is floor here: vMin >= 0
        if (runs) {
            emitRuns(*runs, ty, py, px0, tx0, tx0 + (x0 - px0), tx0 + (x1 - px0), setup, hidden, spans);
            continue;
        }
        auto piece = [&](int32_t b, int32_t e) {
            if (!unit) {
                spans.push_back(advanceSpan(Span{py, px0, e - px0, ty, uFix, 0, Span::Step, 0}, b - px0, setup));
                if (setup.coversAll && hidden) hidden->add(py, b, e);
            } else {
                spans.push_back(Span{py, b, e - b, ty, tx0 + (b - px0), 0, Span::Unit, 0});
            }
        };
        forUncoveredOf(hidden, py, x0, x1, piece);
    }
    return true;
}

// One parallelogram of the quad, or one of its two triangles.
struct Piece {
    P o, e1, e2;   // corner and edge vectors in pixels
    P uo, u1, u2;  // uv of the corner and uv change along each edge
    Shape shape;
};

bool rasterizePiece(const Target& target, const Piece& pc, uint8_t index, Coverage* hidden, Setup& setup,
                    std::vector<Span>& spans) {
    const int W = target.width, H = target.height;
    const double det = pc.e1.x * pc.e2.y - pc.e1.y * pc.e2.x;
    if (!(std::abs(det) > 1e-9) || !std::isfinite(det)) return false;  // no area: nothing to fill
    // (s, t) of a pixel-space point: the inverse of p = o + s * e1 + t * e2.
    const double sx = pc.e2.y / det, sy = -pc.e2.x / det;
    const double tx = -pc.e1.y / det, ty = pc.e1.x / det;
    const double s0 = -(pc.o.x * sx + pc.o.y * sy), t0 = -(pc.o.x * tx + pc.o.y * ty);
    // Texel change per pixel along a row.
    setup.du[index] = toFix(sx * pc.u1.x + tx * pc.u2.x);
    setup.dv[index] = toFix(sx * pc.u1.y + tx * pc.u2.y);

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

    bool drew = false;
    for (int py = py0; py <= py1; ++py) {
        if (hidden && hidden->rowFull(py)) continue;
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
        const double xc = x0 + 0.5;
        const double s = sRow + sx * xc, t = tRow + tx * xc;
        const double u = pc.uo.x + s * pc.u1.x + t * pc.u2.x;
        const double v = pc.uo.y + s * pc.u1.y + t * pc.u2.y;
        const Span whole{py, x0, x1 - x0, 0, toFix(u), toFix(v), Span::Affine, index};
        forUncoveredOf(hidden, py, x0, x1, [&](int32_t b, int32_t e) {
            Span part = advanceSpan(whole, b - x0, setup);
            part.n = e - b;
            spans.push_back(part);
            if (setup.coversAll && hidden) hidden->add(py, b, e);
        });
        drew = true;
    }
    return drew;
}

// Any other quad: one parallelogram, or two triangles when the corners do not form one.
bool rasterizeGeneral(const Target& target, const P q[4], const P uv[4], Coverage* hidden, Setup& setup,
                      std::vector<Span>& spans) {
    auto sub = [](P a, P b) { return P{a.x - b.x, a.y - b.y}; };
    auto near = [](P a, P b, double tol) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; };
    const P q3 = {q[1].x + q[2].x - q[0].x, q[1].y + q[2].y - q[0].y};
    const P uv3 = {uv[1].x + uv[2].x - uv[0].x, uv[1].y + uv[2].y - uv[0].y};
    if (near(q3, q[3], 1e-3) && near(uv3, uv[3], 1e-3)) {
        const Piece whole{
            q[0], sub(q[1], q[0]), sub(q[2], q[0]), uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::Parallelogram};
        return rasterizePiece(target, whole, 0, hidden, setup, spans);
    }
    const Piece first{
        q[0], sub(q[1], q[0]), sub(q[2], q[0]), uv[0], sub(uv[1], uv[0]), sub(uv[2], uv[0]), Shape::FirstHalf};
    const Piece second{
        q[1], sub(q[3], q[1]), sub(q[2], q[1]), uv[1], sub(uv[3], uv[1]), sub(uv[2], uv[1]), Shape::SecondHalf};
    const bool drewFirst = rasterizePiece(target, first, 0, hidden, setup, spans);
    const bool drewSecond = rasterizePiece(target, second, 1, hidden, setup, spans);
    return drewFirst || drewSecond;
}

RunKind kindOfAlpha(uint8_t a) {
    return a == 0 ? RunKind::Transparent : a == 255 ? RunKind::Opaque : RunKind::Blended;
}

}  // namespace

int endOfKindPixelwise(const uint8_t* row, int x, int width, RunKind kind) {
    while (x < width && kindOfAlpha(row[4 * x + 3]) == kind) ++x;
    return x;
}

int endOfKind(const uint8_t* row, int x, int width, RunKind kind) {
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x)), alpha);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha));
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
        const bool all = kind == RunKind::Opaque        ? opaque == 0xffff
                         : kind == RunKind::Transparent ? clear == 0xffff
                                                        : (opaque | clear) == 0;
        if (!all) break;
    }
#elif defined(__ARM_NEON)
    const uint32x4_t alpha = vdupq_n_u32(0xff000000u);
    for (; x + 4 <= width; x += 4) {
        // Loaded as bytes: a row of a picture may start anywhere.
        const uint32x4_t a = vandq_u32(vreinterpretq_u32_u8(vld1q_u8(row + 4 * x)), alpha);
        const uint32x4_t opaque = vceqq_u32(a, alpha), clear = vceqzq_u32(a);
        const bool all = kind == RunKind::Opaque        ? vminvq_u32(opaque) != 0
                         : kind == RunKind::Transparent ? vminvq_u32(clear) != 0
                                                        : vmaxvq_u32(vorrq_u32(opaque, clear)) == 0;
        if (!all) break;
    }
#endif
    return endOfKindPixelwise(row, x, width, kind);
}

void TexelRuns::build(const Texture& t) {
    version = t.version();
    const Image& img = t.image();
    first.assign(static_cast<size_t>(img.height) + 1, 0);
    runs.clear();
    std::vector<Run> row;
    for (int y = 0; y < img.height; ++y) {
        first[y] = static_cast<uint32_t>(runs.size());
        const uint8_t* p = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
        row.clear();
        for (int x = 0; x < img.width;) {
            const RunKind kind = kindOfAlpha(p[4 * x + 3]);
            const int end = endOfKind(p, x + 1, img.width, kind);
            row.push_back({x, end, kind});
            x = end;
        }
        for (Run r : row) {
            const int length = r.end - r.begin;
            if ((r.kind == RunKind::Opaque && length < kShortestOpaque) ||
                (r.kind == RunKind::Transparent && length < kShortestTransparent))
                r.kind = RunKind::Blended;
            if (runs.size() > first[y] && runs.back().kind == r.kind) {
                runs.back().end = r.end;
            } else {
                runs.push_back(r);
            }
        }
    }
    first[img.height] = static_cast<uint32_t>(runs.size());
}

const TexelRuns& TexelRunCache::runsFor(const Texture& texture) {
    auto& slot = runs_[texture.id()];
    if (!slot) {
        slot = std::make_unique<TexelRuns>();
        slot->build(texture);
    } else if (slot->version != texture.version()) {
        slot->build(texture);
    }
    return *slot;
}

bool rasterizeQuad(const Target& target, const Texture* texture, const Quad& quad, BlendFunc blend,
                   TexelRunCache& runCache, Coverage* hidden, Setup& setup, std::vector<Span>& spans) {
    constexpr size_t kPrefetchedTextureBytes = size_t{256} << 10;
    if (!(target.area.size.width > 0) || !(target.area.size.height > 0)) return false;
    P q[4], uv[4];
    if (!mapCorners(target, texture, quad, q, uv)) return false;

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
    // A quad wholly off the picture draws nothing: its pixels are not needed (a picture still
    // being decoded is not waited for).
    const double xMin = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), xMax = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
    const double yMin = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), yMax = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
    if (xMax <= 0 || yMax <= 0 || xMin >= target.width || yMin >= target.height) return false;
    const Image& tex = texture ? texture->image() : whiteTexel();
    setup.tex = &tex;
    setup.box = texelBox(uv, tex);

    const bool axisAligned = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x &&
                             uv[0].y == uv[1].y && uv[2].y == uv[3].y && uv[0].x == uv[2].x && uv[1].x == uv[3].x;
    setup.prefetch = axisAligned && texture && tex.rgba.size() >= kPrefetchedTextureBytes;
    if (axisAligned) return rasterizeAxisAligned(target, texture, q, uv, mode, runCache, hidden, setup, spans);
    return rasterizeGeneral(target, q, uv, hidden, setup, spans);
}

void runSpan(uint8_t* row, const Span& sp, const Setup& st) {
    uint8_t* d = row + static_cast<size_t>(sp.x) * 4;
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
            st.k.step(d, texRow, sp.n, sp.u, st.du[0], st.box.uMin, st.box.uMax, st.shade);
            break;
        case Span::Affine:
            st.k.affine(d, tex.rgba.data(), static_cast<size_t>(tex.width) * 4, sp.n, sp.u, sp.v, st.du[sp.piece],
                        st.dv[sp.piece], st.box, st.shade);
            break;
    }
}

void prefetchTexels(const Span& sp, const Setup& st) {
    auto fetch = [](const uint8_t* p, size_t bytes) {
        const auto last = reinterpret_cast<uintptr_t>(p) + bytes;
        for (auto a = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63}; a < last; a += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(a));
    };
    const Image& tex = *st.tex;
    const uint8_t* texRow = tex.rgba.data() + static_cast<size_t>(sp.ty) * tex.width * 4;
    switch (sp.kind) {
        case Span::Copy:
            // Only its start: memcpy reads on in order, which the machine sees coming.
            fetch(texRow + sp.u * 4, std::min<size_t>(128, static_cast<size_t>(sp.n) * 4));
            break;
        case Span::Unit:
            fetch(texRow + sp.u * 4, static_cast<size_t>(sp.n) * 4);
            break;
        case Span::Step: {
            const int64_t a = std::clamp<int64_t>(sp.u >> 16, st.box.uMin, st.box.uMax);
            const int64_t b = std::clamp<int64_t>((sp.u + st.du[0] * (sp.n - 1)) >> 16, st.box.uMin, st.box.uMax);
            fetch(texRow + std::min(a, b) * 4, static_cast<size_t>(std::abs(b - a) + 1) * 4);
            break;
        }
        case Span::Affine:
            break;  // turned quads: few pixels, their texels spread over rows
    }
}

}  // namespace engine::raster
