// The audio utilities: clock, conversions, ramps, envelopes, dynamic
// parameters, distance limits and file lists.

#include <gtest/gtest.h>

#include <set>

#include "Engine/Audio/AuFileList.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuUtil.h"

namespace {

// Checks the audio helpers by setting their inputs by hand and comparing the answers with
// worked-out values. The clock tests drive time through s_now, which FakeNow hands to the clock,
// so no test waits for real time. Tests of random results seed the generator and then check ranges
// and rules over many draws, not exact picks. The file list tests build their entries with Entries
// and collect indices with Draw, while the pool test counts live records in a static that
// constructors and destructors move.
uint32_t s_now = 0;
uint32_t FakeNow() { return s_now; }

class AuClockTest : public testing::Test {
protected:
    // The source is global to the clock, so TearDown withdraws FakeNow again and later tests do
    // not read a counter that stands still.
    void SetUp() override { AuTimeSetSource(FakeNow); }
    void TearDown() override { AuTimeSetSource(nullptr); }
};

TEST_F(AuClockTest, DeltaIsClampedAndSurvivesTheCounterWrap) {
    struct Case {
        uint32_t start;
        uint32_t end;
        float delta;
    };
    const Case cases[] = {
        {1000, 6000, 0.2f},     // a 5 s frame counts as 0.2 s
        {1000, 1000, 0.0001f},  // two calls in one millisecond
        {1000, 1030, 0.03f},
        {0xFFFFFFF0u, 0x0000000Au, 0.025f},  // 26 ms across the wrap, one less
    };
    // Reset takes start as the baseline, so the one update that follows measures from start to
    // end. With a single update since the reset, the total must equal the delta, which shows that
    // the clamped value is what gets added up: 0.2 s for the 5000 ms case, not 5 s.
    for (const Case& c : cases) {
        s_now = c.start;
        AuTimeReset();
        s_now = c.end;
        AuTimeUpdate();
        EXPECT_NEAR(AuTimeGetDelta(), c.delta, 1e-6f) << c.start << " to " << c.end;
        EXPECT_NEAR(AuTimeGetTotal(), c.delta, 1e-6f);
    }
}

TEST(AuConvertTest, LevelsPitchAndCutoff) {
    // Silence has no finite logarithm, so 0 answers a floor of -100 dB, which is -10000 in
    // hundredths of a decibel.
    EXPECT_FLOAT_EQ(AuLinearToDb(0.0f), -100.0f);
    EXPECT_FLOAT_EQ(AuLinearToMillibel(0.0f), -10000.0f);
    // 20·log10(0.5) is -6.0206, and the next line takes the same number back to 0.5.
    EXPECT_NEAR(AuLinearToDb(0.5f), -6.0206f, 1e-3f);
    EXPECT_NEAR(AuDbToLinear(-6.0206f), 0.5f, 1e-4f);
    // Twelve semitones are an octave: 2^(12/12) = 2 one way, 12·log2(0.5) = -12 the other.
    EXPECT_NEAR(AuSemitonesToRatio(12.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(AuRatioToSemitones(0.5f), -12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(AuUnitToCutoff(1.0f), 20000.0f);
    EXPECT_FLOAT_EQ(AuUnitToCutoff(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(AuUnitToCutoff(2.0f), 20000.0f);
    // The curve between the ends is not a straight line, which would give 18000 at 0.9.
    EXPECT_NEAR(AuUnitToCutoff(0.9f), 8000.0f, 1e-2f);
    // The fraction comes first, then the two ends. 2 counts as 1 and gives the second end, -1
    // counts as 0 and gives the first.
    EXPECT_FLOAT_EQ(AuLerpClamped(2.0f, 10.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(AuLerpClamped(-1.0f, 10.0f, 0.0f), 10.0f);
}

TEST(AuRandomTest, DistributionsStayInRangeAndUnknownGivesZero) {
    AuRandomSeed(7);
    // Both ends of the range are allowed results, for each distribution below AU_DISTRIBUTIONS.
    for (unsigned d = 0; d < AU_DISTRIBUTIONS; ++d)
        for (int i = 0; i < 200; ++i) {
            const float v = AuRandomInRange(d, 2.0f, 5.0f);
            EXPECT_GE(v, 2.0f);
            EXPECT_LE(v, 5.0f);
        }
    // An unknown distribution answers 0 even though that lies outside 2 to 5, so a caller cannot
    // count on the range here.
    EXPECT_EQ(AuRandomInRange(9, 2.0f, 5.0f), 0.0f);
    EXPECT_EQ(AuRandomRange(9, 3), 9u);  // an inverted range answers its minimum
    for (int i = 0; i < 50; ++i) {
        const uint32_t v = AuRandomRange(3, 9);
        EXPECT_GE(v, 3u);
        EXPECT_LE(v, 9u);
    }
    const RangeData empty{0, 0, 0};
    const RangeData angle{90, 90, 0};
    const AuVec3 none = AuRandomOffset2D(angle, empty);
    EXPECT_EQ(none.x, 0.0f);
    // Ranges with equal ends leave nothing to chance, so the offset can be checked exactly:
    // (-3·sin 90°, 3·cos 90°) = (-3, 0). The tolerance covers the rounding of the angle.
    const RangeData distance{3, 3, 0};
    const AuVec3 p = AuRandomOffset2D(angle, distance);
    EXPECT_NEAR(p.x, -3.0f, 1e-4f);  // 90 degrees: (-d·sin, d·cos)
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
}

TEST(AuFadeTest, StartAdvanceAndSnap) {
    AuFade fade;
    fade.Advance(1.0f);
    EXPECT_EQ(fade.current, 1.0f);  // an unstarted ramp keeps its value
    // A duration of 0 reaches the target inside Start, before any Advance, and still counts as a
    // change.
    fade.Start(0.25f, 0.0f);
    EXPECT_EQ(fade.current, 0.25f);
    EXPECT_TRUE(fade.HasChanged());
    // From 0.25 to 1.25 over 2 s, half a second covers a quarter of the way: 0.25 + 1.0 · 0.5 / 2
    // = 0.5.
    fade.Start(1.25f, 2.0f);
    fade.Advance(0.5f);
    EXPECT_FLOAT_EQ(fade.current, 0.5f);
    // A step past the end stops at the target and does not overshoot.
    fade.Advance(5.0f);
    EXPECT_FLOAT_EQ(fade.current, 1.25f);
    // HasChanged speaks of the latest step, so an Advance on a finished ramp clears it.
    fade.Advance(1.0f);
    EXPECT_FALSE(fade.HasChanged());
    // Durations from settings data: a negative one counts as 0.
    fade.Start(0.5f, -3.0f);
    EXPECT_EQ(fade.current, 0.5f);
    fade.Advance(0.1f);
    EXPECT_EQ(fade.current, 0.5f);
    AuTimer timer;
    timer.Start(-2.0f);
    EXPECT_TRUE(timer.IsDone());
    timer.Start(1.0f);
    // Elapsed time stops at the duration: 3 s into a 1 s timer leaves exactly 1.
    timer.Advance(3.0f);
    EXPECT_TRUE(timer.IsDone());
    EXPECT_EQ(timer.elapsed, 1.0f);
}

// An owner whose inputs the test sets.
class Owner final : public IAuParamOwner {
public:
    // The envelope test changes this between updates to move along its curve.
    float distance = 0.0f;
    float variable = 0.0f;
    float GetDistanceInput() override { return distance; }
    float GetInput5() override { return 0.0f; }
    // Any token finds the same variable, and the pointer is good for as long as the owner lives.
    const float* FindVariable(Token64) override { return &variable; }
    float GetInput2() override { return 0.0f; }
    float GetInput0() override { return 0.0f; }
};

TEST(AuEnvelopeTest, InterpolatesAndHoldsOutsideItsPoints) {
    const EnvelopePointData points[] = {{10, 1.0f}, {20, 0.5f}, {40, 0.0f}};
    const EnvelopeData env{TOKEN64_INVALID, 3, points, AU_OFFSET_DISTANCE};
    // Pairs of offset and expected value. 15 is halfway from 1.0 to 0.5, so 0.75, and 30 is
    // halfway from 0.5 to 0, so 0.25. 0 and 99 lie outside the points and take the nearest end's
    // value.
    const float cases[][2] = {{0, 1.0f}, {10, 1.0f}, {15, 0.75f}, {30, 0.25f}, {40, 0.0f}, {99, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AuEnvelopeEvaluate(&env, c[0]), c[1]) << c[0];
    // The same array with a count of 1: the lone point's value holds everywhere.
    const EnvelopeData one{TOKEN64_INVALID, 1, points, AU_OFFSET_DISTANCE};
    EXPECT_FLOAT_EQ(AuEnvelopeEvaluate(&one, 99.0f), 1.0f);
    // Settings data without points gives the default instead of a fatal check.
    const EnvelopeData none{TOKEN64_INVALID, 0, nullptr, AU_OFFSET_DISTANCE};
    EXPECT_FLOAT_EQ(AuEnvelopeEvaluate(&none, 5.0f, 0.7f), 0.7f);
}

TEST(AuDynamicParamTest, ConstantGlideAndEnvelopeKinds) {
    Owner owner;
    AuDynamicParam param;
    DynamicParamData constant{nullptr, nullptr, 3.0f, AU_PARAM_CONSTANT};
    // The limits 0 and 2 come before the default, and the constant 3 is cut to the upper one.
    param.Init(&owner, &constant, 0.0f, 2.0f, 1.0f);
    EXPECT_EQ(param.GetValue(), 2.0f);  // clamped

    // A glide with an empty time range keeps its first value.
    const RandomParamData random{{0, 0, 0}, {0.6f, 0.6f, 0}};
    DynamicParamData glide{nullptr, &random, 0.0f, AU_PARAM_RANDOM};
    param.Init(&owner, &glide, 0.0f, 1.0f, 0.0f);
    const float first = param.GetValue();
    param.Update();
    EXPECT_FLOAT_EQ(param.GetValue(), first);

    const EnvelopePointData points[] = {{0, 0.0f}, {10, 1.0f}};
    const EnvelopeData env{TOKEN64_INVALID, 2, points, AU_OFFSET_DISTANCE};
    DynamicParamData envelope{&env, nullptr, 0.0f, AU_PARAM_ENVELOPE};
    // Set before Init because the first value is expected without an Update.
    owner.distance = 5.0f;
    param.Init(&owner, &envelope, 0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(param.GetValue(true), 1.0f);  // ignoring distance
    owner.distance = 8.0f;
    param.Update();
    EXPECT_FLOAT_EQ(param.GetValue(), 0.8f);
}

TEST(AuDistanceTest, OnlyCurvesThatFadeOutLimitTheAudibleDistance) {
    const EnvelopePointData fades[] = {{0, 1.0f}, {500, 0.05f}};
    const EnvelopePointData stays[] = {{0, 1.0f}, {300, 0.06f}};
    const EnvelopeData fade{TOKEN64_INVALID, 2, fades, AU_OFFSET_DISTANCE};
    const EnvelopeData stay{TOKEN64_INVALID, 2, stays, AU_OFFSET_DISTANCE};
    AttenuationData category{};
    EXPECT_EQ(AuCategoryMaxDistance(nullptr), 0.0f);
    // The last point decides: 0.06 at 300 is still audible, so the curve sets no limit, while 0.05
    // at 500 counts as faded out.
    category.volumeA = {&stay, nullptr, 0, AU_PARAM_ENVELOPE};
    EXPECT_EQ(AuCategoryMaxDistance(&category), AU_MAX_AUDIBLE_DISTANCE);
    // One curve that fades out is enough, even beside one that stays.
    category.volumeB = {&fade, nullptr, 0, AU_PARAM_ENVELOPE};
    EXPECT_EQ(AuCategoryMaxDistance(&category), 500.0f);
    // Scaled attenuation multiplies the category's distance, 500 · 2 = 1000, and without a
    // category there is nothing to scale.
    const MetaSoundAttenuation scaled{nullptr, AU_METASOUND_SCALED};
    EXPECT_EQ(AuAttenuationMaxDistance(&scaled, &category, 2.0f), 1000.0f);
    EXPECT_EQ(AuAttenuationMaxDistance(&scaled, nullptr, 2.0f), 0.0f);
}

std::vector<FileNameData> Entries(unsigned count, float weight = 1.0f) {
    std::vector<FileNameData> entries(count);
    for (unsigned i = 0; i < count; ++i)
        entries[i].weight = weight;
    return entries;
}

// Next moves before CurrentIndex is read, so the first pick is the list's first entry played.
std::vector<int> Draw(AuFileList& list, unsigned count) {
    std::vector<int> picks;
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_TRUE(list.Next());
        picks.push_back(list.CurrentIndex());
    }
    return picks;
}

TEST(AuFileListTest, ModesFollowTheirRules) {
    AuRandomSeed(99);
    std::vector<FileNameData> one = Entries(1);
    AuFileList single;
    single.Init({Token64("one"), one.data(), 1, AU_ITERATE_SHUFFLE, nullptr});
    for (int i : Draw(single, 5))
        EXPECT_EQ(i, 0);

    std::vector<FileNameData> five = Entries(5);
    AuFileList sequential;
    sequential.Init({Token64("seq"), five.data(), 5, AU_ITERATE_SEQUENTIAL, nullptr});
    EXPECT_EQ(Draw(sequential, 7), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));

    // Mode 4 plays entry 0 once; passes never begin with the entry that
    // ended the previous one.
    AuFileList once;
    once.Init({Token64("once"), five.data(), 5, AU_ITERATE_SHUFFLE_ONCE, nullptr});
    // Five draws play the whole list once, then come 30 passes over the four entries that remain.
    const std::vector<int> picks = Draw(once, 5 + 4 * 30);
    EXPECT_EQ(picks[0], 0);
    for (size_t i = 5; i < picks.size(); ++i)
        EXPECT_NE(picks[i], 0);
    // Each pass must open with something other than the pick before it. Four distinct picks, none
    // of them 0, can only be entries 1 to 4.
    for (size_t start = 5; start + 4 < picks.size(); start += 4) {
        EXPECT_NE(picks[start], picks[start - 1]) << start;
        EXPECT_EQ(std::set<int>(picks.begin() + static_cast<long>(start), picks.begin() + static_cast<long>(start) + 4)
                      .size(),
                  4u);
    }
    AuFileList shuffle;
    shuffle.Init({Token64("shuf"), five.data(), 5, AU_ITERATE_SHUFFLE, nullptr});
    const std::vector<int> shuffled = Draw(shuffle, 5 * 40);
    // Starts at the second pass, since the first has no pick before it.
    for (size_t start = 5; start < shuffled.size(); start += 5)
        EXPECT_NE(shuffled[start], shuffled[start - 1]) << start;
}

TEST(AuFileListTest, WeightedNeverRepeatsWhileAnotherHasWeightAndUnknownModesAreWeighted) {
    AuRandomSeed(5);
    std::vector<FileNameData> entries = Entries(3);
    // With entry 2 out of play, never repeating forces entries 0 and 1 to alternate.
    entries[2].weight = 0.0f;
    for (uint8_t mode : {uint8_t{AU_ITERATE_WEIGHTED}, uint8_t{77}}) {
        AuFileList list;
        list.Init({Token64("wei"), entries.data(), 3, mode, nullptr});
        int last = -1;
        for (int pick : Draw(list, 200)) {
            EXPECT_NE(pick, last);
            EXPECT_NE(pick, 2);  // no weight, never chosen
            last = pick;
        }
    }
}

// The object pool over several slabs: distinct aligned blocks while alive,
// constructors and destructors run, and freed blocks are the next ones used.
struct PooledRecord {
    explicit PooledRecord(int v) : value(v) { ++s_alive; }
    ~PooledRecord() { --s_alive; }
    // The alignment rounds the record's 24 bytes up to 32, so blocks placed side by side stay on
    // 16-byte boundaries.
    alignas(16) int value;
    char padding[20];
    static inline int s_alive = 0;
};

TEST(AuObjectPoolTest, SlabsHandOutDistinctBlocksAndReuseFreedOnes) {
    static constinit TAuObjectPool<PooledRecord, 2> pool;
    std::set<PooledRecord*> live;
    for (int i = 0; i < 5; ++i) {
        PooledRecord* record = pool.New(i);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
        EXPECT_EQ(record->value, i);
        // The insert fails if a block still in use is handed out a second time.
        EXPECT_TRUE(live.insert(record).second);
    }
    EXPECT_EQ(pool.InUse(), 5u);
    EXPECT_EQ(PooledRecord::s_alive, 5);
    // The lowest address, not necessarily the newest record, so reuse is shown for whichever block
    // was freed.
    PooledRecord* freed = *live.begin();
    live.erase(live.begin());
    pool.Delete(freed);
    EXPECT_EQ(PooledRecord::s_alive, 4);
    PooledRecord* again = pool.New(9);
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->value, 9);
    // Back in the set, so the loop below returns all five and the counts can reach 0.
    live.insert(again);
    for (PooledRecord* record : live)
        pool.Delete(record);
    pool.Delete(nullptr);
    EXPECT_EQ(pool.InUse(), 0u);
    EXPECT_EQ(PooledRecord::s_alive, 0);
}

}  // namespace
