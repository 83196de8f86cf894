/*
 * Exercises a shared cache of released buffers through SpaceAlloc and SpaceFree, judging reuse by
 * pointer identity, by the cache's own counts and by the live blocks of a memory category. Tests
 * on the first fixture start from a trimmed cache, and its teardown trims again and expects no
 * space left, so a buffer that a test forgets to free shows up there. The death test uses a
 * separate fixture without those trims, since it leaves a buffer out on purpose.
 */
#include "Services/Space/Space.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "tests/Support/TestAssertion.h"

namespace {

class SpaceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SpaceStartup(); }
    // The tests compare counts with fixed numbers, so buffers cached by earlier code have to go
    // first.
    void SetUp() override { SpaceTrim(); }
    void TearDown() override {
        SpaceTrim();
        EXPECT_EQ(SpaceGetCounts().spaces, 0u);
    }

    static int Category() { return MemCategoryGetGrLensFlare(); }
    // Read before and after a call and compared as a difference, because the category's total need
    // not start at zero.
    static uint32_t LiveBlocks() { return MemCategoryRegistryGet()->GetStats(Category())->Blocks(); }
};

}  // namespace

TEST_F(SpaceTest, LargestReleasedBufferServesTheNextRequest) {
    void* small = SpaceAlloc(4096, false, Category(), 1);
    void* large = SpaceAlloc(16384, false, Category(), 1);
    SpaceFree(small);
    SpaceFree(large);
    EXPECT_EQ(SpaceGetCounts().cached, 2u);
    // Both cached buffers could hold 100 bytes. The 16384-byte one comes back first and the
    // 4096-byte one on the next request.
    void* got = SpaceAlloc(100, false, Category(), 1);
    EXPECT_EQ(got, large);
    EXPECT_EQ(SpaceAlloc(100, false, Category(), 1), small);
    SpaceFree(got);
    SpaceFree(small);
}

TEST_F(SpaceTest, ATooSmallCachedBufferIsGrownNotJoined) {
    void* buffer = SpaceAlloc(16384, false, Category(), 1);
    SpaceFree(buffer);
    const uint32_t blocks = LiveBlocks();
    auto* grown = static_cast<unsigned char*>(SpaceAlloc(40960, false, Category(), 1));
    std::memset(grown, 1, 40960);  // really 40 KB
    EXPECT_EQ(SpaceGetCounts().spaces, 1u);
    // An unchanged block count with one space means the 16384-byte buffer was replaced, not kept
    // beside a second one.
    EXPECT_EQ(LiveBlocks(), blocks);
    SpaceFree(grown);
    // 40000 fits in the 40960 bytes already there, so the same pointer returns without growing.
    EXPECT_EQ(SpaceAlloc(40000, false, Category(), 1), grown);
    SpaceFree(grown);
}

TEST_F(SpaceTest, BuffersAboveSixtyFourKilobytesAreNeverCached) {
    void* cached = SpaceAlloc(1000, false, Category(), 1);
    SpaceFree(cached);
    const uint32_t blocks = LiveBlocks();
    void* big = SpaceAlloc(SPACE_CACHE_MAX + 1, false, Category(), 1);
    EXPECT_NE(big, cached);
    // The buffer alone adds to this category. Its record does not, unlike in the uncategorized
    // test below, where both are charged to one category.
    EXPECT_EQ(LiveBlocks(), blocks + 1);
    SpaceFree(big);
    EXPECT_EQ(LiveBlocks(), blocks);
    EXPECT_EQ(SpaceGetCounts().cached, 1u);

    void* edge = SpaceAlloc(SPACE_CACHE_MAX, false, Category(), 1);  // exactly 64 KB: the cached one, grown
    EXPECT_EQ(SpaceGetCounts().spaces, 1u);
    SpaceFree(edge);
    EXPECT_EQ(SpaceGetCounts().cached, 1u);
}

TEST_F(SpaceTest, ZeroFlagClearsAReusedBuffer) {
    auto* dirty = static_cast<unsigned char*>(SpaceAlloc(512, false, Category(), 1));
    std::memset(dirty, 0xAB, 512);
    SpaceFree(dirty);
    auto* clean = static_cast<unsigned char*>(SpaceAlloc(300, true, Category(), 1));
    // Clearing is tested only if the dirtied memory itself comes back, hence a fatal check before
    // the bytes are read.
    ASSERT_EQ(clean, dirty);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(clean[i], 0);
    SpaceFree(clean);
}

TEST_F(SpaceTest, UncategorizedRequestsAreChargedToServices) {
    MemStats* services = MemCategoryRegistryGet()->GetStats(MemCategoryGetServices());
    const uint32_t before = services->Blocks();
    // 70000 is above SPACE_CACHE_MAX, so the free gives the buffer back instead of caching it.
    void* buffer = SpaceAlloc(70000, false, MemCategoryGetUncategorized(), 1);
    EXPECT_EQ(services->Blocks(), before + 2);  // the record and the buffer
    SpaceFree(buffer);
}

TEST_F(SpaceTest, ThreadsShareTheCache) {
    auto work = [](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<unsigned char*> mine;
        for (int i = 0; i < 5000; ++i) {
            if (mine.size() < 8 && random() % 2) {
                // Sizes run from 1 to 70000, which crosses the 64 KB limit, so both cached and
                // uncached buffers take part.
                const size_t bytes = 1 + random() % 70000;
                auto* p = static_cast<unsigned char*>(SpaceAlloc(bytes, false, Category(), 1));
                // Marking the last byte as well touches the far end of the requested size. For a
                // size of 1 both writes hit the same byte.
                p[0] = p[bytes - 1] = static_cast<unsigned char>(seed);
                mine.push_back(p);
            } else if (!mine.empty()) {
                // Another thread's seed here would mean that one buffer was handed to two threads
                // at once.
                ASSERT_EQ(mine.back()[0], static_cast<unsigned char>(seed));
                SpaceFree(mine.back());
                mine.pop_back();
            }
        }
        for (unsigned char* p : mine)
            SpaceFree(p);
    };
    std::vector<std::thread> threads;
    // Seeds 1 to 4 give each thread its own mark and its own repeatable sequence of requests.
    for (unsigned t = 1; t <= 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& thread : threads)
        thread.join();
    const SpaceCounts counts = SpaceGetCounts();
    // With the threads joined and their buffers freed, a space that is not in the cache would be
    // one that got lost.
    EXPECT_EQ(counts.spaces, counts.cached);
}

class SpaceDeathTest : public TestDataHome {
protected:
    static void SetUpTestSuite() { SpaceStartup(); }
};

TEST_F(SpaceDeathTest, MisuseAndBuffersNeverGivenBack) {
    EXPECT_ASSERTION(SpaceAlloc(0, false, MemCategoryGetServices(), 1), "bytes > 0");
    int local = 0;
    EXPECT_ASSERTION(SpaceFree(&local), "space");
    // The exit list runs while the 64-byte buffer is still out, and that is what trips the check.
    EXPECT_ASSERTION(
        {
            SpaceAlloc(64, false, MemCategoryGetServices(), 1);
            StartupRunExitList();
        },
        "spaceReleased");
}
