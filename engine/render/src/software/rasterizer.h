#pragma once
// Where a quad lands on the software picture: its row pieces (spans), each saying which
// texels it reads and which kernel blends them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "software/coverage.h"
#include "software/kernels.h"

namespace engine::raster {

// Transparent runs are skipped, opaque ones copied (and they hide what lies below), blended ones
// go through the blend kernels: see-through texels and short stretches of the other two.
enum class RunKind : uint8_t { Transparent, Opaque, Blended };

// The first pixel at or after x (of a row of `width` RGBA pixels) that is not of `kind`, or
// `width`. Pictures are mostly long stretches of one kind: four pixels are looked at a time
// (SSE2 on x86-64, NEON on ARM64). endOfKindPixelwise looks at one pixel at a time on every
// machine: the reference the tests hold the vector paths to.
int endOfKind(const uint8_t* row, int x, int width, RunKind kind);
int endOfKindPixelwise(const uint8_t* row, int x, int width, RunKind kind);

// A texture's rows split into runs by how they are drawn, so that drawing skips and copies
// whole runs.
struct TexelRuns {
    struct Run {
        int32_t begin;
        int32_t end;
        RunKind kind;
    };
    // Opaque and clear stretches shorter than these are blended with their neighbours: blending
    // gives the same bytes for them (an opaque texel replaces the pixel, a clear one leaves it),
    // and drawn art has many such stretches along its anti-aliased edges, each of which would
    // otherwise cost a span of its own.
    static constexpr int kShortestOpaque = 64, kShortestTransparent = 16;
    uint64_t version = 0;
    // The runs of every row in one array, row y's from first[y] to first[y + 1]: rows are
    // read one after the other while drawing, so they sit one after the other in memory.
    std::vector<uint32_t> first;
    std::vector<Run> runs;

    void build(const Texture& t);
};

// The run summaries of the textures drawn, keyed by Texture::id() and rebuilt when
// Texture::version() changes.
class TexelRunCache {
public:
    const TexelRuns& runsFor(const Texture& texture);
    void clear() { runs_.clear(); }

private:
    std::unordered_map<uint64_t, std::unique_ptr<TexelRuns>> runs_;
};

// What the kernels of one quad need.
struct Setup {
    const Image* tex = nullptr;
    Shade shade{};
    Kernels k{};
    TexelBox box{};
    // Texel change per pixel along a row, fixed point, for each of the quad's pieces (the two
    // triangles of a bent quad step through the texture differently).
    int64_t du[2] = {0, 0}, dv[2] = {0, 0};
    bool copyOpaque = false;    // opaque texel runs are copied as they are (over, untinted)
    bool coversOpaque = false;  // opaque texel runs hide what lies below (over, opacity 255)
    bool coversAll = false;     // every pixel of the quad hides what lies below (opaque plain fill)
    // Its texels are worth prefetching: a big texture (a small one, drawn by many quads, stays
    // in the cache) read row by row (a turned quad's texels spread over rows).
    bool prefetch = false;
};

// One row piece of a quad. `u` (and `v`) say where in the texture the piece starts: the texel
// column for Copy and Unit, fixed-point coordinates for Step (u) and Affine (u, v).
struct Span {
    enum Kind : uint8_t { Copy, Unit, Step, Affine };
    int32_t y, x, n;
    int32_t ty;  // texel row (Copy, Unit, Step)
    int64_t u, v;
    Kind kind;
    uint8_t piece;  // which of the quad's pieces it belongs to (its texel steps)
};

// The picture drawn into: its size in pixels and the design rectangle it shows.
struct Target {
    int width, height;
    Rect area;
};

// Works out how `quad` lands on the picture, fills `setup` and appends every row piece to
// `spans`, cut to the pixels that `hidden` (may be null) leaves uncovered, and adds the pixels
// it hides to `hidden`; returns false when the quad draws nothing.
bool rasterizeQuad(const Target& target, const Texture* texture, const Quad& quad, BlendFunc blend,
                   TexelRunCache& runCache, Coverage* hidden, Setup& setup, std::vector<Span>& spans);

// Blends one span into the picture; `row` is the first pixel of the span's row.
void runSpan(uint8_t* row, const Span& span, const Setup& setup);

// Asks the caches for the texels runSpan will read for the span (the first few of a copy), so
// that a runSpan a little later finds them there instead of waiting for memory.
void prefetchTexels(const Span& span, const Setup& setup);
// Whether prefetchTexels asks anything of memory. WebAssembly has no prefetch instruction (the
// compiler drops __builtin_prefetch), so there the walk over the next band's spans would only
// cost time: a tenth of the page's frame.
#if defined(__wasm__)
inline constexpr bool kPrefetchesTexels = false;
#else
inline constexpr bool kPrefetchesTexels = true;
#endif

// The same span moved `off` pixels to the right (and `off` shorter).
inline Span advanceSpan(Span sp, int32_t off, const Setup& st) {
    sp.x += off;
    sp.n -= off;
    switch (sp.kind) {
        case Span::Copy:
        case Span::Unit:
            sp.u += off;
            break;
        case Span::Step:
            sp.u += st.du[sp.piece] * off;
            break;
        case Span::Affine:
            sp.u += st.du[sp.piece] * off;
            sp.v += st.dv[sp.piece] * off;
            break;
    }
    return sp;
}

}  // namespace engine::raster
