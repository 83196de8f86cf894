// The lightning platform record: fresh records, id reuse, the checks on
// destroying one whose arrays are still held, and the thread generator.

#include <gtest/gtest.h>

#include "Engine/Gr/Lightning/GrLightningWin.h"
#include "Services/Random/RandomGenerators.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Covers creating and destroying lightning platform records, whose ids return to a pool and come
// out again newest first, and the init call that seeds the thread's random generator. Destroying a
// record requires its bolts and paths to be null.
class GrLightningWinTest : public TestDataHome {};

TEST_F(GrLightningWinTest, RecordsStartEmptyAndIdsAreReusedLastReleasedFirst) {
    GrLightningPlatform* a = GrLightningPlatformCreate();
    GrLightningPlatform* b = GrLightningPlatformCreate();
    EXPECT_EQ(a->bolts, nullptr);
    EXPECT_EQ(a->paths, nullptr);
    EXPECT_NE(a->id, b->id);
    // Read now, because the records are gone once destroyed.
    const uint32_t idA = a->id, idB = b->id;
    GrLightningPlatformDestroy(a);
    GrLightningPlatformDestroy(b);
    GrLightningPlatform* c = GrLightningPlatformCreate();
    GrLightningPlatform* d = GrLightningPlatformCreate();
    EXPECT_EQ(c->id, idB);
    EXPECT_EQ(d->id, idA);
    GrLightningPlatformDestroy(c);
    GrLightningPlatformDestroy(d);
}

TEST_F(GrLightningWinTest, DestroyingARecordThatStillHoldsArraysFails) {
    GrLightningPlatform* record = GrLightningPlatformCreate();
    int bolts = 0;
    // Any non-null address will do here.
    record->bolts = &bolts;
    EXPECT_ASSERTION(GrLightningPlatformDestroy(record), "lightning->bolts == NULL");
    // Cleared so that the next attempt gets as far as the check on paths.
    record->bolts = nullptr;
    record->paths = &bolts;
    EXPECT_ASSERTION(GrLightningPlatformDestroy(record), "lightning->paths == NULL");
    EXPECT_ASSERTION(GrLightningPlatformDestroy(nullptr), "lightning");
    record->paths = nullptr;
    // The failed attempts left the record alive, so it is destroyed here.
    GrLightningPlatformDestroy(record);
}

TEST_F(GrLightningWinTest, InitSeedsTheThreadGeneratorOnlyOnce) {
    GrLightningPlatformInit();
    const float first = ThreadRandomRange(0, 1);
    // A second seeding would start the sequence over and repeat the first value.
    GrLightningPlatformInit();
    const float second = ThreadRandomRange(0, 1);
    EXPECT_NE(first, second);  // the generator went on, it was not reseeded
}

}  // namespace
