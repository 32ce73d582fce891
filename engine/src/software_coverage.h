#pragma once
// The hidden-pixel bookkeeping of a software frame: per picture row, the pixels that a later
// opaque draw of the frame covers, so that earlier quads skip them.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::raster {

// Per row: sorted, disjoint, non-touching [begin, end) intervals of covered pixels.
class Coverage {
public:
    // Every row of a w x h picture uncovered.
    void reset(int w, int h) {
        width_ = w;
        rows_.resize(static_cast<size_t>(h));
        for (auto& r : rows_) r.clear();  // keeps the capacity for the next frame
        full_.assign(static_cast<size_t>(h), 0);
    }
    bool rowFull(int y) const { return full_[y]; }

    // Calls f(begin, end) for each uncovered piece of [x0, x1) on row y.
    template <class F>
    void forUncovered(int y, int32_t x0, int32_t x1, F&& f) const {
        if (full_[y]) return;
        const auto& r = rows_[y];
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
        if (full_[y]) return false;
        const auto& r = rows_[y];
        if (r.empty()) return true;
        auto first = std::lower_bound(r.begin(), r.end(), x0, [](const auto& iv, int32_t v) { return iv.second <= v; });
        if (first != r.end() && first->first <= x0) x0 = first->second;  // intervals never touch
        if (x0 >= x1) return false;
        auto last =
            std::lower_bound(r.begin(), r.end(), x1 - 1, [](const auto& iv, int32_t v) { return iv.second <= v; });
        if (last != r.end() && last->first <= x1 - 1) x1 = last->first;
        return x0 < x1;
    }

    // Marks [x0, x1) on row y covered.
    void add(int y, int32_t x0, int32_t x1) {
        auto& r = rows_[y];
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
        if (r.size() == 1 && r[0].first <= 0 && r[0].second >= width_) full_[y] = 1;
    }

private:
    std::vector<std::vector<std::pair<int32_t, int32_t>>> rows_;
    std::vector<uint8_t> full_;
    int32_t width_ = 0;
};

}  // namespace engine::raster
