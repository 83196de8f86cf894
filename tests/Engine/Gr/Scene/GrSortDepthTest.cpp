// The back-to-front sort: every order of input ends largest key first,
// within a stack bounded by pushing the larger side.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Engine/Gr/Scene/GrSortDepth.h"

namespace {

// Keys with known awkward orders, and then random ones, are sorted by GrSortByKeyDescending and
// checked. Each item's id is its starting index, so marking ids afterwards shows whether any item
// was lost or doubled, which the keys alone cannot show among ties. The random test also runs
// ReferenceSort on a copy of the input and compares the two key sequences.
struct Keyed {
    float key;
    uint32_t id;
};

TEST(GrSortDepthTest, PatternsThatDefeatMiddlePivotsStillSortWithinTheStack) {
    constexpr uint32_t N = 10000;
    std::mt19937 random(3);
    struct Pattern {
        const char* name;
        float (*key)(uint32_t i, std::mt19937& random);
    };
    // In the organ pipe the middle is the worst pivot: with N = 10000 the middle index 9999 / 2 =
    // 4999 has key 4999, and just one item, index 5000, has a larger key.
    const Pattern patterns[] = {
        {"ascending", [](uint32_t i, std::mt19937&) { return static_cast<float>(i); }},
        {"descending", [](uint32_t i, std::mt19937&) { return static_cast<float>(N - i); }},
        {"equal", [](uint32_t, std::mt19937&) { return 1.0f; }},
        {"organ pipe", [](uint32_t i, std::mt19937&) { return static_cast<float>(i < N / 2 ? i : N - i); }},
        {"few values", [](uint32_t, std::mt19937& r) { return static_cast<float>(r() % 3); }},
        {"random", [](uint32_t, std::mt19937& r) { return static_cast<float>(r() % 1000000) * 0.01f; }},
    };
    for (const Pattern& pattern : patterns) {
        std::vector<Keyed> items(N);
        for (uint32_t i = 0; i < N; ++i)
            items[i] = {pattern.key(i, random), i};
        GrSortByKeyDescending(items.data(), N, [](const Keyed& k) { return k.key; });
        for (uint32_t i = 1; i < N; ++i)
            ASSERT_GE(items[i - 1].key, items[i].key) << pattern.name << " " << i;
        std::vector<bool> seen(N);
        for (const Keyed& k : items)
            seen[k.id] = true;
        // N items marking N different ids means each id came back exactly once.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(N)) << pattern.name;
    }
    // NaN keys (a particle gone to NaN) end somewhere, without a fault.
    std::vector<Keyed> items(1000);
    // Each seventh key from 0 to 994 is NaN, 143 in all. Comparisons with NaN are false, so order
    // is not checked here, just that no item is lost.
    for (uint32_t i = 0; i < 1000; ++i)
        items[i] = {i % 7 ? static_cast<float>(i) : NAN, i};
    GrSortByKeyDescending(items.data(), 1000, [](const Keyed& k) { return k.key; });
    std::vector<bool> seen(1000);
    for (const Keyed& k : items)
        seen[k.id] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 1000L);
    GrSortByKeyDescending(items.data(), 0, [](const Keyed& k) { return k.key; });
}

// The straightforward form the sort replaced: middle pivot, and insertion
// inside every short range.
void ReferenceSort(Keyed* items, int64_t count) {
    struct Span {
        int64_t lo, hi;
    };
    std::vector<Span> stack;
    // Both bounds are inclusive. A count of 0 gives hi = -1, so both loops are skipped and the
    // function returns at the empty stack.
    int64_t lo = 0, hi = count - 1;
    for (;;) {
        while (hi - lo >= 16) {
            // The pivot key is copied because the swaps below may move its item.
            const float pivot = items[lo + (hi - lo) / 2].key;
            int64_t i = lo, j = hi;
            while (i <= j) {
                // Strict comparisons stop on keys equal to the pivot, so the pivot itself keeps
                // the first scans inside the range, and ties are spread over both sides.
                while (items[i].key > pivot)
                    ++i;
                while (items[j].key < pivot)
                    --j;
                if (i <= j)
                    std::swap(items[i++], items[j--]);
            }
            stack.push_back({i, hi});
            hi = j;
        }
        for (int64_t i = lo + 1; i <= hi; ++i) {
            const Keyed item = items[i];
            int64_t at = i;
            for (; at > lo && items[at - 1].key < item.key; --at)
                items[at] = items[at - 1];
            items[at] = item;
        }
        if (stack.empty())
            return;
        lo = stack.back().lo;
        hi = stack.back().hi;
        stack.pop_back();
    }
}

TEST(GrSortDepthTest, SameKeyOrderAsTheStraightforwardSortOverRandomInput) {
    std::mt19937 random(11);
    for (uint32_t round = 0; round < 400; ++round) {
        // The first hundred rounds walk the sizes 0 to 99, taking in the empty array and both
        // sides of the 16-item cutoff in ReferenceSort.
        const uint32_t n = round < 100 ? round : random() % 5000;
        // Narrow ranges give many ties, wide ones none.
        const uint32_t spread = round % 3 == 0 ? 4 : 1000000;
        std::vector<Keyed> ours(n);
        for (uint32_t i = 0; i < n; ++i)
            ours[i] = {static_cast<float>(random() % spread) - 0.5f * spread, i};
        std::vector<Keyed> reference = ours;
        GrSortByKeyDescending(ours.data(), n, [](const Keyed& k) { return k.key; });
        ReferenceSort(reference.data(), n);
        std::vector<bool> seen(n);
        for (uint32_t i = 0; i < n; ++i) {
            // Ids are not compared, since the two sorts may leave tied items in different orders.
            ASSERT_EQ(ours[i].key, reference[i].key) << "n " << n << " at " << i;
            seen[ours[i].id] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(n));
    }
}

}  // namespace
