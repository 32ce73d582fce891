#pragma once
// Undoing PNG's per-row filters for 8-bit pixels of 3 or 4 bytes.

#include <cstddef>
#include <cstdint>

namespace engine::png {

// Rebuilds one row of `bytes` bytes into `out` from its filtered bytes `in` (the filter type
// byte already taken off) and the row above, already rebuilt (`above`: the rebuilt previous
// row; a row of zeros above the first). For 3-byte pixels all three have a byte of room after
// the row, which may be read and overwritten. Returns false for a filter type that does not exist.
bool unfilterRow(int filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes, int pixelBytes);

}  // namespace engine::png
