#pragma once
// Undoing PNG's per-row filters on rows of 4-byte pixels (RGBA; RGB rows are spread to four
// bytes a pixel first, which leaves the filters' arithmetic on each channel as it was).

#include <cstddef>
#include <cstdint>

namespace engine::png {

// Rebuilds one row of `bytes` bytes into `out` from its filtered bytes `in` (the filter type
// byte already taken off) and `above`, the rebuilt row before it (zeros above the first row).
// `in` may be `out`. Returns false for a filter type that does not exist.
bool unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes);

// Two rows in a row filtered by the "Paeth" predictor, the second predicted from the first:
// as unfilterRow twice, in about the time of one, the two rows' pixel-by-pixel chains of work
// running side by side. `in0` may be `out0`, `in1` may be `out1`.
void unfilterPaethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
                       size_t bytes);

// The same, one byte at a time on every machine: what the vector paths (SSE2 on x86-64, NEON
// on ARM64) give bit for bit, which the tests hold them to.
namespace portable {
bool unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes);
void unfilterPaethPair(const uint8_t* in0, const uint8_t* in1, const uint8_t* above, uint8_t* out0, uint8_t* out1,
                       size_t bytes);
}  // namespace portable

}  // namespace engine::png
