/*
 * Exercises a pool that lends out textures of one format and size and takes them back through
 * their reference counts. The pool keeps one reference and the borrower another, so a plain
 * Release by the borrower makes the texture free to lend again. When all the textures it may make
 * are out, acquiring gives null. Clearing the pool drops its own references only, so a texture
 * still on loan lives until its borrower lets go.
 */
#include <gtest/gtest.h>

#include "Engine/Gr/Pool/GrTexturePool.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

class GrTexturePoolTest : public GrTexTest {};

// The pool lends one texture more than its limit, so a limit of 3 allows 4 at once. The next
// request gets null and leaves the count as it was.
TEST_F(GrTexturePoolTest, LimitZeroLendsOneTextureAndLimitOneTwo) {
    struct Case {
        uint32_t limit;
        unsigned outAtOnce;
    } const cases[] = {{0, 1}, {1, 2}, {3, 4}};
    for (const Case& c : cases) {
        GrTexturePool pool(c.limit, GR_FORMAT_ARGB_8888, {16, 16}, 0, GR_TEXTURE_CPU_ONLY,
                           MemCategoryGetCompositeTexPool(), 0);
        std::vector<GrTexture*> out;
        for (unsigned i = 0; i < c.outAtOnce; ++i) {
            out.push_back(GrTexturePoolAcquire(&pool));
            ASSERT_NE(out.back(), nullptr) << c.limit;
            EXPECT_EQ(out.back()->GetRefCount(), 2u);
        }
        EXPECT_EQ(GrTexturePoolAcquire(&pool), nullptr) << c.limit;
        EXPECT_EQ(pool.Count(), c.outAtOnce);
        // These releases give up the borrower's references; the pool's own are left for its
        // destructor.
        for (GrTexture* texture : out)
            texture->Release();
    }
}

TEST_F(GrTexturePoolTest, AReleasedTextureIsHandedOutAgainReinitialised) {
    // A limit of 0 leaves a single texture, so the second loan can only be the first texture
    // again.
    GrTexturePool pool(0, GR_FORMAT_ARGB_8888, {16, 16}, 0, 0, MemCategoryGetCompositeTexPool(), 0);
    GrTexture* first = GrTexturePoolAcquire(&pool);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetData()->GetFlags() & GR_TEXTURE_POOLED, GR_TEXTURE_POOLED);
    ASSERT_NE(GrTextureGetDeviceTexture(first), nullptr);
    EXPECT_EQ(GrTexturePoolAcquire(&pool), nullptr);
    first->Release();
    // Handed out again, it starts over: its old device texture is gone.
    GrTexture* again = GrTexturePoolAcquire(&pool);
    EXPECT_EQ(again, first);
    EXPECT_EQ(GrTextureGetDeviceTexture(again), nullptr);
    EXPECT_EQ(pool.Count(), 1u);
    again->Release();
}

TEST_F(GrTexturePoolTest, AMemoryTextureHandedOutAgainIsReadyLikeANewOne) {
    // Both flag sets must give a ready texture on the first loan and on the second, even when the
    // flags ask for one that is not ready on creation.
    for (uint32_t flags : {GR_TEXTURE_CPU_ONLY, GR_TEXTURE_CPU_ONLY | GR_TEXTURE_NOT_READY_ON_CREATE}) {
        GrTexturePool pool(0, GR_FORMAT_ARGB_8888, {16, 16}, 0, flags, MemCategoryGetCompositeTexPool(), 0);
        GrTexture* first = GrTexturePoolAcquire(&pool);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(GrTextureIsReady(first)) << flags;
        first->Release();
        GrTexture* again = GrTexturePoolAcquire(&pool);
        ASSERT_EQ(again, first);
        EXPECT_TRUE(GrTextureIsReady(again)) << flags;
        again->Release();
    }
}

TEST_F(GrTexturePoolTest, ClearingLeavesTexturesCallersHoldAlive) {
    GrTexturePool pool(2, GR_FORMAT_ARGB_8888, {16, 16}, 0, GR_TEXTURE_CPU_ONLY, MemCategoryGetCompositeTexPool(),
                       0);
    GrTexture* held = GrTexturePoolAcquire(&pool);
    GrTexture* returned = GrTexturePoolAcquire(&pool);
    returned->Release();
    // The count is taken with both textures alive. Clearing frees the returned one, which only the
    // pool still held; the held one drops from two references to one and goes with its own
    // Release.
    const uint32_t before = GrTex2dGetCount();
    GrTexturePoolClear(&pool);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(GrTex2dGetCount(), before - 1);
    EXPECT_EQ(held->GetRefCount(), 1u);
    held->Release();
    EXPECT_EQ(GrTex2dGetCount(), before - 2);
}

}  // namespace
