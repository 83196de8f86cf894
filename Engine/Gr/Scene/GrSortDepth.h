#pragma once
// Back-to-front ordering of effect primitives: a quicksort by a float key,
// largest first, with a median-of-three pivot and an explicit stack, that
// leaves ranges of INSERTION_RANGE or fewer and finishes them with one
// insertion pass over the whole array.
// The larger side of every split is pushed and the smaller one sorted
// first, so the stack never holds more than log2(count) ranges.
// The scans need no bounds checks: the pivot and the elements swapped past
// stop them, and so does a key that is not a number (every comparison with
// it is false). The final pass is unguarded behind a sentinel: the array's
// largest key, moved to the front.

#include <cstddef>
#include <cstdint>
#include <utility>

constexpr uint32_t GR_SORT_STACK_RANGES = 32;

// key(item) returns the float key.
template <class T, class KeyOf>
void GrSortByKeyDescending(T* items, uint32_t count, KeyOf key) {
    if (count < 2)
        return;
    struct Span {
        T* lo;
        T* hi;  // one past the last
    };
    constexpr ptrdiff_t INSERTION_RANGE = 16;
    Span stack[GR_SORT_STACK_RANGES];
    uint32_t depth = 0;
    T* lo = items;
    T* hi = items + count;
    for (;;) {
        while (hi - lo > INSERTION_RANGE) {
            // The median of the second, middle and last keys goes to the
            // front as the pivot; of the other two, one stops the first
            // forward scan.
            T* second = lo + 1;
            T* middle = lo + (hi - lo) / 2;
            T* last = hi - 1;
            const float ka = key(*second), kb = key(*middle), kc = key(*last);
            T* median;
            if (ka > kb)
                median = kb > kc ? middle : ka > kc ? last : second;
            else
                median = ka > kc ? second : kb > kc ? last : middle;
            std::swap(*lo, *median);
            const float pivot = key(*lo);
            T* i = lo + 1;
            T* j = hi;
            for (;;) {
                while (key(*i) > pivot)
                    ++i;
                --j;
                while (pivot > key(*j))
                    --j;
                if (!(i < j))
                    break;
                std::swap(*i, *j);
                ++i;
            }
            // [lo, i) holds keys no smaller than the pivot, [i, hi) keys no
            // larger; both are non-empty. Keep the smaller one, push the
            // larger.
            if (i - lo < hi - i) {
                stack[depth++] = {i, hi};
                hi = i;
            } else {
                stack[depth++] = {lo, i};
                lo = i;
            }
        }
        if (!depth)
            break;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
    // Every key now sits within INSERTION_RANGE of its place. The largest
    // key by a scan goes first: no key compares greater than it, so the
    // insertion below stops at the front without a bounds check.
    // The largest key so far stays in a register: read back through the
    // pointer, each step would wait for the last one's load.
    T* end = items + count;
    T* largest = items;
    float largestKey = key(*items);
    for (T* at = items + 1; at < end; ++at) {
        const float atKey = key(*at);
        if (largestKey < atKey) {
            largestKey = atKey;
            largest = at;
        }
    }
    std::swap(*items, *largest);
    for (T* i = items + 2; i < end; ++i) {
        const float itemKey = key(*i);
        if (!(key(i[-1]) < itemKey))
            continue;
        T item = std::move(*i);
        T* at = i;
        do {
            *at = std::move(at[-1]);
            --at;
        } while (key(at[-1]) < itemKey);
        *at = std::move(item);
    }
}
