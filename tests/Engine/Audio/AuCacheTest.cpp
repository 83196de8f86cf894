// The sound cache: keys, idle eviction, the budget and its pools, reports;
// and the volume groups.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"

namespace {

// The budget and the pool figures are float byte counts, so the factor is a float too: 45.0f * MB
// is 47185920 bytes.
constexpr float MB = 1024.0f * 1024.0f;

// A cached object whose size and releasability the test chooses. It counts its destruction in a
// counter that the caller owns and that must outlive the object.
class TestObject final : public CCachedAudioObject {
public:
    TestObject(const char16_t* name, uint32_t bytes, int* destroyed) : m_bytes(bytes), m_destroyed(destroyed) {
        SetKey(AU_CACHE_KIND_SOUND_DATA, name, TOKEN64_INVALID, 0);
    }
    ~TestObject() override = default;
    uint32_t GetMemorySize() const override { return m_bytes; }
    bool IsReleasable() override { return releasable; }
    bool releasable = true;

protected:
    // The count goes up first, because m_destroyed is a member and is gone after MemDelete. The
    // delete pairs with the MemNew in Make.
    void Destroy() override {
        ++*m_destroyed;
        MemDelete(this);
    }

private:
    uint32_t m_bytes;
    int* m_destroyed;
};

class AuCacheTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        AudioCacheStartup();
    }
    // The flush comes before the clock stops. An object destroyed by it still writes to the
    // fixture's m_destroyed, which is alive at this point.
    void TearDown() override {
        AudioCacheFlush();
        m_clock.Stop();
    }
    // The caller gets the creator's reference and has to release it. AudioCacheAdd takes another
    // one for the cache.
    TestObject* Make(const char16_t* name, uint32_t bytes) {
        return MemNew<TestObject>(MemCategoryGetAudio(), name, bytes, &m_destroyed);
    }
    // The clock moves before the update, so the update sees the new time. At the default 100 ms,
    // ten calls make one second.
    void Frame(uint32_t ms = 100) {
        m_clock.Frame(ms);
        AudioCacheUpdate();
    }

    AuTest::FrameClock m_clock;
    int m_destroyed = 0;
};

TEST_F(AuCacheTest, KeysIgnoreCaseButNotOwnerOrDiscriminator) {
    TestObject* a = Make(u"Sound\\Step.ogg", 1000);
    AudioCacheAdd(a);
    // Only the cache's reference is left now. The find below adds one for its caller, which gives
    // the count of 2.
    a->Release();
    CCachedAudioObject* found = AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, u"sound\\STEP.OGG", 0);
    EXPECT_EQ(found, a);
    EXPECT_EQ(found->GetRefCount(), 2u);
    found->Release();
    // Each of these lookups differs from the stored key in one part besides case: the
    // discriminator, the kind, then the owner token. One different part is enough to miss.
    EXPECT_EQ(AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, u"sound\\step.ogg", 1), nullptr);
    EXPECT_EQ(AudioCacheFind(AU_CACHE_KIND_SOURCE, u"sound\\step.ogg", 0), nullptr);
    EXPECT_FALSE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"sound\\step.ogg", Token64("music"), 0));
    EXPECT_TRUE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"SOUND\\step.ogg", TOKEN64_INVALID, 0));
}

TEST_F(AuCacheTest, IdleObjectsGoTwoSecondsAfterLastUseHeldOnesNever) {
    TestObject* idle = Make(u"idle", 4096);
    TestObject* held = Make(u"held", 4096);
    TestObject* loading = Make(u"loading", 4096);
    // Nobody will hold this object after its release, yet it must stay in the cache for as long as
    // IsReleasable answers false.
    loading->releasable = false;
    for (TestObject* o : {idle, held, loading})
        AudioCacheAdd(o);
    idle->Release();
    loading->Release();
    // held keeps its creator's reference, like a playing sound.
    for (int frame = 0; frame < 20; ++frame) {  // 19 frames age it to 1.9 s
        Frame();
        ASSERT_EQ(m_destroyed, 0) << "frame " << frame;
    }
    Frame();  // aged to 2.0 s in the last update: evicted now
    EXPECT_EQ(m_destroyed, 1);
    EXPECT_FALSE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"idle", TOKEN64_INVALID, 0));
    EXPECT_EQ(AudioCacheGetStatistics().evictions, 1u);
    // Five more seconds go far past the limit, so only the reference on held and the flag on
    // loading can be what keeps them.
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    EXPECT_EQ(m_destroyed, 1);
    EXPECT_EQ(AudioCacheGetStatistics().cachedCount, 2u);
    // Handing it out again restarts its idle time.
    loading->releasable = true;
    // By now loading has been idle for about seven seconds. If the find did not restart its idle
    // time, the next update would evict it, since it has become releasable.
    CCachedAudioObject* again = AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, u"loading", 0);
    ASSERT_EQ(again, loading);
    again->Release();
    Frame();
    // Only held counts as in use, because loading has been released again.
    EXPECT_EQ(AudioCacheGetStatistics().inUseCount, 1u);
    EXPECT_EQ(m_destroyed, 1);
    held->Release();
}

TEST_F(AuCacheTest, BudgetKeepsFortyFiveForZeroNaNAndNegative) {
    EXPECT_FLOAT_EQ(AudioGetMemoryBudget(), 45.0f * MB);
    // NaN makes every ordered comparison false, so a plain check for values of zero or less would
    // let it through. Infinity is the case for an upper limit.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        AudioCacheSetBudgetMB(bad);
        EXPECT_FLOAT_EQ(AudioCacheGetBudgetMB(), 45.0f) << bad;
    }
    AudioCacheSetBudgetMB(64.0f);
    EXPECT_FLOAT_EQ(AudioGetMemoryBudget(), 64.0f * MB);
}

TEST_F(AuCacheTest, AllocationIsRefusedFromNinetySixPercent) {
    // The limits are taken as fractions of the current budget, so the test does not depend on its
    // size.
    const float budget = AudioGetMemoryBudget();
    Token64 pool;
    AudioCacheSetReserved(0.94f * budget, 0.0f);
    EXPECT_TRUE(AudioCacheCanAllocate(1000, false, &pool));
    // The two reserved amounts add up: 0.90 + 0.06 reaches 96 %, where even one byte is refused.
    // The 0.94 above plus 1000 bytes stayed below it.
    AudioCacheSetReserved(0.90f * budget, 0.06f * budget);
    EXPECT_FALSE(AudioCacheCanAllocate(1, false, &pool));
    EXPECT_TRUE(AudioCacheIsOverBudget());
    AudioCacheSetReserved(0.0f, 0.0f);
    // The cache's own bytes count against 95 % of the budget.
    TestObject* big = Make(u"big", static_cast<uint32_t>(0.95f * 0.96f * budget));
    AudioCacheAdd(big);
    Frame();
    EXPECT_FALSE(AudioCacheCanAllocate(1, false, &pool));
    big->Release();
}

TEST_F(AuCacheTest, PoolsShareTheBudgetAndFallBack) {
    Token64 released[4];
    // The callback is a lambda without captures, so it can reach the test's local array only
    // through statics.
    static Token64* s_released;
    static unsigned s_count;
    s_released = released;
    s_count = 0;
    AudioCacheSetPoolReleasedProc([](Token64 pool) { s_released[s_count++] = pool; });

    // A new pool takes its fraction from the default pool, which started at 1.0 and so keeps 0.7.
    AudioCacheRegisterPool(Token64("voice"), 0.3f);
    float fraction = 0.0f;
    ASSERT_TRUE(AudioCacheGetPool(TOKEN64_INVALID, &fraction, nullptr));
    EXPECT_NEAR(fraction, 0.7f, 1e-6f);
    AudioCacheRegisterPool(Token64("music"), 0.8f);  // more than the default has left
    EXPECT_FALSE(AudioCachePoolExists(Token64("music")));
    AudioCacheRegisterPool(Token64("odd"), std::numeric_limits<float>::quiet_NaN());  // NaN counts as 0
    ASSERT_TRUE(AudioCacheGetPool(Token64("odd"), &fraction, nullptr));
    EXPECT_EQ(fraction, 0.0f);

    // A pool with room takes the load; a full one falls back to the default.
    const float usable = 0.95f * AudioGetMemoryBudget();
    Token64 pool("voice");
    // The pool argument goes in as the wish and comes out as the choice. A load of 0.2 fits the
    // voice pool's 0.3. A load of 0.5 does not, so the default pool with 0.7 takes it.
    EXPECT_TRUE(AudioCacheCanAllocate(static_cast<uint32_t>(0.2f * usable), false, &pool));
    EXPECT_EQ(pool, Token64("voice"));
    EXPECT_TRUE(AudioCacheCanAllocate(static_cast<uint32_t>(0.5f * usable), false, &pool));
    EXPECT_EQ(pool, TOKEN64_INVALID);
    AudioCacheRegisterPool(AU_CACHE_FOCUS_POOL, 0.2f);
    pool = Token64("odd");
    // The true flag asks for the focus pool, which wins over the pool passed in.
    EXPECT_TRUE(AudioCacheCanAllocate(static_cast<uint32_t>(0.1f * usable), true, &pool));
    EXPECT_EQ(pool, AU_CACHE_FOCUS_POOL);
    // The default pool is down to 1 - 0.3 - 0.2 = 0.5, so a load of 0.6 fits nowhere.
    EXPECT_FALSE(AudioCacheCanAllocate(static_cast<uint32_t>(0.6f * usable), false, &pool));

    TestObject* o = Make(u"line", 2 * 1024 * 1024);
    o->SetPool(Token64("voice"));
    AudioCacheAdd(o);
    Frame();
    float used = 0.0f;
    ASSERT_TRUE(AudioCacheGetPool(Token64("voice"), nullptr, &used));
    EXPECT_EQ(used, 2.0f * MB);

    TString<char16_t> report;
    AudioCacheMemoryReport(&report);
    const std::u16string text(report.Str());
    // The reserved sizes are shares of the full 45 MB and not of the usable 95 %: 0.5 gives 22.50
    // and 0.3 gives 13.50. Position 0 means that the default pool is listed first.
    EXPECT_EQ(text.find(u"Name:      default\rAllocated: 0.00MB\rReserved:  22.50MB\r"), 0u) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"-------------------------------\rName:      voice\rAllocated: 2.00MB\rReserved:  13.50MB\r"),
              std::u16string::npos);

    // Clearing a pool moves its objects to the default pool, reports the pool to the callback once
    // and gives its fraction back: 0.5 + 0.3 = 0.8.
    AudioCacheClearPool(Token64("voice"));
    EXPECT_EQ(o->GetPool(), TOKEN64_INVALID);
    ASSERT_EQ(s_count, 1u);
    EXPECT_EQ(released[0], Token64("voice"));
    ASSERT_TRUE(AudioCacheGetPool(TOKEN64_INVALID, &fraction, nullptr));
    EXPECT_NEAR(fraction, 0.8f, 1e-6f);

    AudioCacheCsvReport(&report);
    EXPECT_EQ(std::u16string(report.Str()), u"line, 0.10, 2048.00\n");
    o->Release();
    // The callback writes into an array of this function, so it has to be removed before the
    // function returns and TearDown flushes the cache.
    AudioCacheSetPoolReleasedProc(nullptr);
}

TEST(AuVolumeTest, GroupsFollowTheMasterAndClampTheirControls) {
    AuTest::FrameClock clock;
    clock.Start();
    VolumeGroupsInitialize();
    VolumeControl* master = VolumeControlCreate(TOKEN64_INVALID);
    VolumeControl* effects = VolumeControlCreate(Token64("effects"));
    VolumeControlSet(master, 0.5f, 0.0f);
    VolumeControlSet(effects, 0.4f, 0.0f);
    clock.Frame(30);
    VolumeGroupsUpdate();
    // A group's volume is its control times the master: 0.4 * 0.5 = 0.2. A null group, as below,
    // gives the master's volume alone.
    EXPECT_FLOAT_EQ(VolumeGroupGetVolume(VolumeGroupFind(false, Token64("effects"))), 0.2f);
    EXPECT_FLOAT_EQ(VolumeGroupGetVolume(nullptr), 0.5f);

    VolumeControlSet(effects, 1.5f, 0.2f);  // ramps to 1, not beyond
    // Three frames of 100 ms outlast the 0.2 s ramp, so the value read afterwards is the final
    // one.
    for (int i = 0; i < 3; ++i) {
        clock.Frame(100);
        VolumeGroupsUpdate();
    }
    EXPECT_FLOAT_EQ(effects->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(VolumeGroupGetVolume(VolumeGroupFind(false, Token64("effects"))), 0.5f);
    // Once its control is gone, the group is still found and still plays at the master's 0.5.
    effects->Release();
    clock.Frame(30);
    VolumeGroupsUpdate();
    EXPECT_FLOAT_EQ(VolumeGroupGetVolume(VolumeGroupFind(false, Token64("effects"))), 0.5f);
    master->Release();
    VolumeGroupsShutdown();
    clock.Stop();
}

}  // namespace
