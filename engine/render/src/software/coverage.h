#pragma once
// The hidden-pixel bookkeeping of a software frame: per picture row, the pixels that a later
// opaque draw of the frame covers, so that earlier quads skip them.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace engine::raster {

// One bit a pixel (1: covered), 64 pixels a word, rows one after the other; finding the
// uncovered pieces of a span is a few word scans however the cover was built up.
class Coverage {
public:
    // Every row of a w x h picture uncovered.
    void reset(int w, int h) {
        width_ = w;
        words_ = (w + 63) / 64;
        bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(h), 0);
        firstFree_.assign(static_cast<size_t>(h), 0);
    }
    bool rowFull(int y) const { return firstFree_[y] >= width_; }

    // Calls f(begin, end) for each uncovered piece of [x0, x1) on row y, left to right.
    template <class F>
    void forUncovered(int y, int32_t x0, int32_t x1, F&& f) const {
        if (rowFull(y)) return;
        const uint64_t* row = rowBits(y);
        for (int32_t x = next(row, std::max(x0, firstFree_[y]), x1, false); x < x1;) {
            const int32_t e = next(row, x, x1, true);
            f(x, e);
            x = next(row, e, x1, false);
        }
    }

    // Narrows [x0, x1) on row y to the part from its first to its last uncovered pixel;
    // false when every pixel of it is covered.
    bool narrowToUncovered(int y, int32_t& x0, int32_t& x1) const {
        if (rowFull(y)) return false;
        const uint64_t* row = rowBits(y);
        x0 = next(row, std::max(x0, firstFree_[y]), x1, false);
        if (x0 >= x1) return false;
        x1 = lastUncovered(row, x0, x1) + 1;
        return true;
    }

    // Marks [x0, x1) on row y covered.
    void add(int y, int32_t x0, int32_t x1) {
        if (x0 >= x1) return;
        uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
        const int32_t first = x0 >> 6, last = (x1 - 1) >> 6;
        const uint64_t head = ~uint64_t{0} << (x0 & 63), tail = ~uint64_t{0} >> (63 - ((x1 - 1) & 63));
        if (first == last) {
            row[first] |= head & tail;
        } else {
            row[first] |= head;
            for (int32_t w = first + 1; w < last; ++w) row[w] = ~uint64_t{0};
            row[last] |= tail;
        }
        // Everything left of the first uncovered pixel is covered: when this run reaches it,
        // the row is covered up to x1 at least.
        int32_t& free = firstFree_[y];
        if (x0 <= free && free < x1) free = next(row, x1, width_, false);
    }

    // Row y's words, for callers that cover whole words at once; settle(y) after changing them.
    const uint64_t* rowBits(int y) const { return bits_.data() + static_cast<size_t>(y) * words_; }
    uint64_t* rowBits(int y) { return bits_.data() + static_cast<size_t>(y) * words_; }
    void settle(int y) { firstFree_[y] = next(rowBits(y), firstFree_[y], width_, false); }

private:
    // The first pixel in [x, end) whose bit is `covered`, or end.
    static int32_t next(const uint64_t* row, int32_t x, int32_t end, bool covered) {
        if (x >= end) return end;
        int32_t w = x >> 6;
        uint64_t bits = (covered ? row[w] : ~row[w]) & (~uint64_t{0} << (x & 63));
        while (bits == 0) {
            if (++w << 6 >= end) return end;
            bits = covered ? row[w] : ~row[w];
        }
        const int32_t at = (w << 6) + std::countr_zero(bits);
        return at < end ? at : end;
    }
    // The last uncovered pixel in [begin, end); one is known to lie at begin or after.
    static int32_t lastUncovered(const uint64_t* row, int32_t begin, int32_t end) {
        int32_t w = (end - 1) >> 6;
        uint64_t bits = ~row[w] & (~uint64_t{0} >> (63 - ((end - 1) & 63)));
        while (bits == 0 && (w << 6) > begin) bits = ~row[--w];
        return (w << 6) + 63 - std::countl_zero(bits);
    }

    std::vector<uint64_t> bits_;
    std::vector<int32_t> firstFree_;  // per row, its first uncovered pixel (width when none is)
    int32_t width_ = 0;
    int32_t words_ = 0;
};

// Calls f(begin, end) for each piece of [x0, x1) on row y that `hidden` leaves uncovered, or
// once for the whole of it when there is no cover (drawing straight into the picture).
template <class F>
void forUncoveredOf(const Coverage* hidden, int y, int32_t x0, int32_t x1, F&& f) {
    if (hidden) {
        hidden->forUncovered(y, x0, x1, f);
    } else {
        f(x0, x1);
    }
}

}  // namespace engine::raster
