/*
 * Checks heap allocation, external tracking, usage totals, byte-range helpers and the choice of
 * heap scheme, mostly through the counters of a category. Those counters are shared by the whole
 * process, so a test usually takes a snapshot with CountsOf, allocates, and compares with the
 * snapshot plus the expected change. Tests give back what they charged. Some checks expect exact
 * totals instead and rely on a category that nothing else charges.
 */
#include "Core/Platform/Common/Mem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "tests/Support/TestDataHome.h"

namespace {

struct Counts {
    uint32_t bytes;
    uint32_t blocks;
    bool operator==(const Counts&) const = default;
};

// Reads the counters without a null check, so the category must be registered and have counters.
// The result is a copy that later allocations do not change.
Counts CountsOf(int category) {
    const MemStats* stats = MemCategoryRegistryGet()->Get(category)->Stats();
    return {stats->Bytes(), stats->Blocks()};
}

}  // namespace

TEST(Mem, BalancedAllocationsLeaveCountersWhereTheyWere) {
    const int category = MemCategoryGetGrUmbra();
    const Counts before = CountsOf(category);
    std::vector<void*> blocks;
    size_t total = 0;
    for (size_t bytes : {0, 1, 15, 16, 17, 1000, 100000}) {
        void* block = MemAlloc(7, bytes, 0, true, __FILE__, __LINE__, category);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << bytes;
        EXPECT_EQ(MemGetTag(block), 7);
        EXPECT_EQ(MemGetCategory(block), category);
        EXPECT_EQ(MemSize(block), bytes);
        EXPECT_TRUE(MemIsZero(block, bytes));
        blocks.push_back(block);
        total += bytes;
    }
    // The counters move by the requested sizes, not rounded ones: the seven sizes add up to 101049
    // bytes in 7 blocks, the request for 0 bytes included.
    EXPECT_EQ(CountsOf(category), (Counts{before.bytes + static_cast<uint32_t>(total), before.blocks + 7}));
    for (void* block : blocks)
        MemFree(block, __FILE__, __LINE__);
    EXPECT_EQ(CountsOf(category), before);
    MemFree(nullptr, __FILE__, __LINE__);
}

TEST(Mem, ReallocFollowsTheRules) {
    const int first = MemCategoryGetGrShadow();
    const int second = MemCategoryGetGrPostproc();
    const Counts firstBefore = CountsOf(first);
    const Counts secondBefore = CountsOf(second);

    // A null block allocates, in the caller's category.
    auto* block = static_cast<uint8_t*>(MemRealloc(3, nullptr, 40, __FILE__, __LINE__, first));
    EXPECT_EQ(MemGetCategory(block), first);
    for (int i = 0; i < 40; ++i)
        block[i] = static_cast<uint8_t>(i);

    // Shrinking stays in place and moves the byte count with it.
    EXPECT_TRUE(MemReallocInPlace(block, 20));
    EXPECT_EQ(MemSize(block), 20u);
    EXPECT_EQ(CountsOf(first), (Counts{firstBefore.bytes + 20, firstBefore.blocks + 1}));

    // Growing far past the block moves it: the old usable bytes are copied and
    // the new block is in the caller's category and tag.
    auto* grown = static_cast<uint8_t*>(MemRealloc(4, block, 1 << 20, __FILE__, __LINE__, second));
    ASSERT_NE(grown, block);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(grown[i], i);
    EXPECT_EQ(MemGetCategory(grown), second);
    EXPECT_EQ(MemGetTag(grown), 4);
    // A move charges the whole new size to the second category and takes the remaining 20 bytes
    // and one block off the first; it does not just add the difference.
    EXPECT_EQ(CountsOf(first), firstBefore);
    EXPECT_EQ(CountsOf(second), (Counts{secondBefore.bytes + (1u << 20), secondBefore.blocks + 1}));

    // A failed in-place resize changes nothing.
    EXPECT_FALSE(MemReallocInPlace(grown, 8u << 20));
    EXPECT_EQ(MemSize(grown), 1u << 20);
    MemFree(grown, __FILE__, __LINE__);
    EXPECT_EQ(CountsOf(second), secondBefore);
}

TEST(MemDeathTest, MisuseIsAnAssertion) {
    EXPECT_EXIT(MemAlloc(1, MAX_ALLOC, 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized()),
                testing::ExitedWithCode(1), "");
    EXPECT_EXIT(MemReallocInPlace(nullptr, 10), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(MemAlloc(1, 10, 0, false, __FILE__, __LINE__, MEM_CATEGORY_INVALID), testing::ExitedWithCode(1), "");
}

TEST(Mem, VideoCategoryIsCreatedOnceUnderRacingThreads) {
    const int base = MemCategoryGetGrLensFlare();
    // Registers the VRAM parent before the count is taken, so that the one new entry later is the
    // video category alone.
    MemCategoryGetVRAM();
    const int before = MemCategoryRegistryGet()->Count();
    constexpr int THREADS = 8;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Holds each thread until all eight have started, so their first calls collide as
            // closely as possible.
            while (ready.load() < THREADS) {
            }
            MemTrackExternalAlloc(reinterpret_cast<void*>(0x1000 + i), MEM_EXTERNAL_KIND_VIDEO, 100, 0, 0, base);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(MemCategoryRegistryGet()->Count(), before + 1);
    const int video = MemGetVideoCategory(base);
    // Ids are handed out without gaps, so the new category's id equals the count before it was
    // added.
    EXPECT_EQ(video, before);
    EXPECT_EQ(TestNarrow(MemCategoryRegistryGet()->Get(video)->Name()), "VRAM - Gr Lens Flare");
    EXPECT_EQ(MemCategoryRegistryGet()->Get(video)->Parent(), MemCategoryGetStatic(MEM_CATEGORY_STATIC_VRAM));
    // Eight threads at 100 bytes make 800 bytes in 8 blocks, all on the video category and none on
    // the base.
    EXPECT_EQ(CountsOf(video), (Counts{100 * THREADS, THREADS}));
    EXPECT_EQ(CountsOf(base), (Counts{0, 0}));

    for (int i = 0; i < THREADS; ++i)
        MemTrackExternalFree(reinterpret_cast<void*>(0x1000 + i), MEM_EXTERNAL_KIND_VIDEO, 100, base);
    EXPECT_EQ(CountsOf(video), (Counts{0, 0}));
}

TEST(Mem, ExternalTrackingOfOtherKindsAndNullAddresses) {
    const int base = MemCategoryGetGrWind();
    const int before = MemCategoryRegistryGet()->Count();
    // A null address is ignored entirely: it neither charges a counter nor creates the video
    // category.
    MemTrackExternalAlloc(nullptr, MEM_EXTERNAL_KIND_VIDEO, 100, 0, 0, base);
    EXPECT_EQ(MemCategoryRegistryGet()->Count(), before);
    EXPECT_EQ(CountsOf(base), (Counts{0, 0}));
    // Other kinds are charged straight to the category passed in.
    MemTrackExternalAlloc(&before, 3, 64, 0, 0, base);
    EXPECT_EQ(CountsOf(base), (Counts{64, 1}));
    MemTrackExternalFree(&before, 3, 64, base);
    EXPECT_EQ(CountsOf(base), (Counts{0, 0}));
}

TEST(Mem, UsageRollsChildrenUpExceptSubheaps) {
    MemStartup();
    void* inSubheaps = MemAlloc(1, 5000, 0, false, __FILE__, __LINE__, MemCategoryGetSubheaps());
    void* inTerrain = MemAlloc(1, 3000, 0, false, __FILE__, __LINE__, MemCategoryGetTerrainPgdImg());
    MemTrackExternalAlloc(inTerrain, MEM_EXTERNAL_KIND_VIDEO, 700, 0, 0, MemCategoryGetTerrainPgdImg());

    static MemCategoryUsageTable table;
    MemCategoryCollectUsage(&table, true);
    for (const MemCategoryUsage& entry : table.entries) {
        if (!entry.valid)
            continue;
        // Recomputes each total from the entry's own share plus its direct children's inclusive
        // totals, which already contain the deeper levels. Subheaps is left out of its parent's
        // sum but keeps its own total.
        uint64_t bytes = entry.exclusiveBytes;
        uint64_t blocks = entry.exclusiveBlocks;
        for (const MemCategoryUsage& child : table.entries) {
            if (child.valid && child.parentId == entry.id && child.id != MemCategoryGetSubheaps()) {
                bytes += child.inclusiveBytes;
                blocks += child.inclusiveBlocks;
            }
        }
        EXPECT_EQ(entry.inclusiveBytes, bytes) << TestNarrow(entry.name);
        EXPECT_EQ(entry.inclusiveBlocks, blocks) << TestNarrow(entry.name);
    }
    const MemCategoryUsage& subheaps = table.entries[MemCategoryGetSubheaps()];
    EXPECT_EQ(subheaps.inclusiveBytes, 5000u);
    const MemCategoryUsage& art = table.entries[MemCategoryGetArtAssets()];
    EXPECT_GE(art.inclusiveBytes, 3000u);
    const MemCategoryUsage& vram = table.entries[MemCategoryGetVRAM()];
    EXPECT_EQ(vram.parentId, MEM_CATEGORY_INVALID);
    // The external 700 bytes land under VRAM, which has no parent, so they stay out of Root's
    // total.
    EXPECT_GE(vram.inclusiveBytes, 700u);

    MemTrackExternalFree(inTerrain, MEM_EXTERNAL_KIND_VIDEO, 700, MemCategoryGetTerrainPgdImg());
    MemFree(inTerrain, __FILE__, __LINE__);
    MemFree(inSubheaps, __FILE__, __LINE__);
}

TEST(Mem, ByteRangeHelpers) {
    const uint8_t low[] = {1, 2, 0x7F};
    const uint8_t high[] = {1, 2, 0x80};
    // Bytes compare as unsigned: 0x80 is above 0x7F, although as a signed char it would be -128
    // and below. The result is exactly 1, -1 or 0.
    EXPECT_EQ(MemCmp(high, low, 3), 1);
    EXPECT_EQ(MemCmp(low, high, 3), -1);
    EXPECT_EQ(MemCmp(low, low, 3), 0);
    EXPECT_EQ(MemCmp(low, high, 2), 0);

    struct ZeroCase {
        std::vector<uint8_t> bytes;
        bool zero;
    };
    // Five bytes do not fill a whole number of 4-byte words, so the case with only the last byte
    // set catches a scan that skips the tail. An empty range counts as zero.
    for (const ZeroCase& c : std::vector<ZeroCase>{
             {{}, true}, {{0, 0, 0, 0, 0}, true}, {{0, 0, 0, 0, 1}, false}, {{0, 0, 1, 0, 0}, false}, {{0, 0, 0}, true}})
        EXPECT_EQ(MemIsZero(c.bytes.data(), c.bytes.size()), c.zero) << c.bytes.size();

    char text[] = "abcdef";
    // The ranges overlap: "abcd" moves up by one and must arrive whole. A plain forward byte copy
    // would read bytes it had just written and give "aaaaaf".
    MemCopy(text + 1, text, 4);
    EXPECT_STREQ(text, "aabcdf");
    MemClear(text, 3);
    EXPECT_TRUE(MemIsZero(text, 3));
    // An empty range may name no buffer (an empty string's data).
    MemClear(nullptr, 0);
    MemCopy(nullptr, nullptr, 0);
    EXPECT_EQ(MemCmp(nullptr, text, 0), 0);

    const Counts before = CountsOf(MemCategoryGetXml());
    void* copy = MemDup(2, "hello", 6, __FILE__, __LINE__, MemCategoryGetXml());
    EXPECT_STREQ(static_cast<char*>(copy), "hello");
    EXPECT_EQ(MemGetTag(copy), 2);
    MemFree(copy, __FILE__, __LINE__);
    EXPECT_EQ(CountsOf(MemCategoryGetXml()), before);
}

TEST(MemDeathTest, EnvironmentChoosesTheSchemeBeforeTheFirstAllocation) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "tcmalloc is not available under a sanitizer";
#endif
    // The threadsafe style runs the child as a fresh process, where no allocation has yet fixed
    // the scheme; a plain fork would inherit the parent's choice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_STREQ(MemGetHeapSchemeName(), "heap");
    setenv("VL_HEAP_SCHEME", "tcmalloc", 1);
    // The child exits with 0 only if the scheme is tcmalloc and the block is 16-byte aligned; 2
    // sets this failure apart from the 1 an assertion gives.
    EXPECT_EXIT(
        {
            void* block = MemAlloc(1, 100, 0, false, nullptr, 0, MemCategoryGetUncategorized());
            const bool aligned = reinterpret_cast<uintptr_t>(block) % 16 == 0;
            MemFree(block, nullptr, 0);
            _exit(strcmp(MemGetHeapSchemeName(), "tcmalloc") == 0 && aligned ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    unsetenv("VL_HEAP_SCHEME");
}
