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
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(N)) << pattern.name;
    }
    // NaN keys (a particle gone to NaN) end somewhere, without a fault.
    std::vector<Keyed> items(1000);
    for (uint32_t i = 0; i < 1000; ++i)
        items[i] = {i % 7 ? static_cast<float>(i) : NAN, i};
    GrSortByKeyDescending(items.data(), 1000, [](const Keyed& k) { return k.key; });
    GrSortByKeyDescending(items.data(), 0, [](const Keyed& k) { return k.key; });
}

}  // namespace
