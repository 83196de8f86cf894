#pragma once
// Back-to-front ordering of effect primitives: a quicksort by a float key,
// largest first, with the middle element as pivot, an explicit stack and
// insertion for short ranges.
// The larger side of every split is pushed and the smaller one sorted
// first, so the stack never holds more than log2(count) ranges.

#include <cstdint>
#include <utility>

constexpr uint32_t GR_SORT_STACK_RANGES = 32;

// key(item) returns the float key.
template <class T, class KeyOf>
void GrSortByKeyDescending(T* items, uint32_t count, KeyOf key) {
    if (count < 2)
        return;
    struct Span {
        int64_t lo, hi;
    };
    constexpr int64_t INSERTION_RANGE = 16;
    Span stack[GR_SORT_STACK_RANGES];
    uint32_t depth = 0;
    int64_t lo = 0, hi = static_cast<int64_t>(count) - 1;
    for (;;) {
        while (hi - lo >= INSERTION_RANGE) {
            const float pivot = key(items[lo + (hi - lo) / 2]);
            int64_t i = lo, j = hi;
            while (i <= j) {
                while (key(items[i]) > pivot)
                    ++i;
                while (key(items[j]) < pivot)
                    --j;
                if (i <= j) {
                    std::swap(items[i], items[j]);
                    ++i;
                    --j;
                }
            }
            // [lo, j] and [i, hi]: keep the smaller one, push the larger.
            if (j - lo < hi - i) {
                if (i < hi)
                    stack[depth++] = {i, hi};
                hi = j;
            } else {
                if (lo < j)
                    stack[depth++] = {lo, j};
                lo = i;
            }
        }
        // Short ranges by insertion.
        for (int64_t i = lo + 1; i <= hi; ++i) {
            T item = std::move(items[i]);
            const float itemKey = key(item);
            int64_t at = i;
            for (; at > lo && key(items[at - 1]) < itemKey; --at)
                items[at] = std::move(items[at - 1]);
            items[at] = std::move(item);
        }
        if (!depth)
            return;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}
