// Track evaluation over hand-made keys, the clock on a fake clock and the
// fades.
#include "Engine/Cinema/CinTracks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/Support/FakeClock.h"

namespace {

using namespace Cinema;

// The track keeps only a pointer to the keys, so the caller's array must outlive it.
CinTrackData CurveTrack(uint8_t type, CinCurveKeyData* keys, uint32_t count) {
    CinTrackData track = {};
    track.type = type;
    track.curveKey = keys;
    track.curveKeyCount = count;
    return track;
}

TEST(CinTrackCurve, TheFirstKeysTangentsShapeTheSegmentAndTheEndsHold) {
    // Key 0: value 0, in-tangent 3, out-tangent 2; key 1's tangents must not matter.
    CinCurveKeyData keys[2] = {{0, 0, 3, 2}, {1, 1, 100, -100}};
    const CinTrackData track = CurveTrack(24, keys, 2);
    // Halfway along a cubic Hermite segment the value is the mean of the ends plus an eighth of
    // the difference between the leaving and the arriving tangent: 0.5 + (2 - 3) / 8 = 0.375. Both
    // tangents come from key 0.
    EXPECT_FLOAT_EQ(EvaluateCurve(track, 0.5f), 0.375f);
    EXPECT_FLOAT_EQ(EvaluateCurve(track, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(EvaluateCurve(track, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(EvaluateCurve(track, 7.0f), 1.0f);
    // Tangents are per whole segment: a longer segment gives the same shape.
    CinCurveKeyData wide[3] = {{0, 5, 0, 0}, {2, 0, 3, 2}, {6, 1, 0, 0}};
    // Time 4 is halfway from key 1 at 2 to key 2 at 6. Tangents scaled by the segment's length of
    // 4 would give 0.5 - 4 / 8 = 0 instead.
    EXPECT_FLOAT_EQ(EvaluateCurve(CurveTrack(24, wide, 3), 4.0f), 0.375f);
    // No keys: the type's default; one key: its value whatever the time.
    EXPECT_FLOAT_EQ(EvaluateCurve(CurveTrack(13, nullptr, 0), 3.0f), 75.0f);
    EXPECT_FLOAT_EQ(EvaluateCurve(CurveTrack(24, keys + 1, 1), -3.0f), 1.0f);
}

TEST(CinTrackCurve, ValuesGoThroughTheirTypesMode) {
    struct Case {
        uint8_t type;
        float value;
        float expected;
    } cases[] = {
        {28, 200, -160},   // wrapped into [-180, 180]
        {28, -540, -180},  // one turn up reaches the bottom, which stays
        {29, 180, 180},    // the top stays
        {13, 150, 120},    // clamped to [10, 120]
        {13, 5, 10},
        {13, 10, 10},
        {0, 0.25f, 1},     // boolean
        {0, 0, 0},
        {24, -1e6f, -1e6f},  // raw
    };
    for (const Case& c : cases) {
        // With a single key the time does not matter, so the result shows the type's mode alone.
        CinCurveKeyData key = {0, c.value, 0, 0};
        EXPECT_FLOAT_EQ(EvaluateCurve(CurveTrack(c.type, &key, 1), 0), c.expected) << int(c.type) << " " << c.value;
    }
    // Values from a file far out of range wrap without looping turn by turn.
    CinCurveKeyData far = {0, 3.6e7f + 10, 0, 0};
    // Floats near 3.6e7 lie 4 apart, so the added 10 is not kept exactly and only the range can be
    // checked.
    const float wrapped = EvaluateCurve(CurveTrack(29, &far, 1), 0);
    EXPECT_GE(wrapped, -180.0f);
    EXPECT_LE(wrapped, 180.0f);
    CinCurveKeyData bad = {0, INFINITY, 0, 0};
    // An infinite angle has no place in the range and comes out as NaN, which equals nothing,
    // itself included, hence isnan.
    EXPECT_TRUE(std::isnan(EvaluateCurve(CurveTrack(29, &bad, 1), 0)));
}

TEST(CinTrackFlag, TheLastKeyAtOrBeforeTheTimeHoldsAndTheFirstCoversTheStart) {
    CinFlagKeyData keys[3] = {{1, 1}, {2, 0}, {3, 1}};
    CinTrackData track = {};
    track.type = 10;
    track.flagKey = keys;
    track.flagKeyCount = 3;
    EXPECT_EQ(EvaluateFlag(track, 0.0f), 1.0f);
    EXPECT_EQ(EvaluateFlag(track, 1.9f), 1.0f);
    EXPECT_EQ(EvaluateFlag(track, 2.0f), 0.0f);
    EXPECT_EQ(EvaluateFlag(track, 9.0f), 1.0f);
    // The key pointer stays set: the count alone decides that there are no keys, and type 0 then
    // falls back to 1.
    track.flagKeyCount = 0;
    track.type = 0;
    EXPECT_EQ(EvaluateFlag(track, 1.0f), 1.0f);
}

// The interval includes its start and excludes its end, so back-to-back intervals deliver each key
// once. FindTriggers returns the index of the first key inside, or -1, and writes how many there
// are: the two keys at 1.0 are left out of 0.5 to 1.0 and come as index 1, count 2, in 1.0 to 1.5.
TEST(CinTrackTrigger, AKeyAtTheStartIsDeliveredAndOneAtTheEndWaitsForTheNextInterval) {
    CinTriggerKeyData keys[4] = {};
    const float times[4] = {0.5f, 1.0f, 1.0f, 1.5f};
    for (int i = 0; i < 4; ++i)
        keys[i].time = times[i];
    CinTrackData track = {};
    track.type = 3;
    track.triggerKey = keys;
    track.triggerKeyCount = 4;
    uint32_t count = 99;
    EXPECT_EQ(FindTriggers(track, 0.5f, 1.0f, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(FindTriggers(track, 1.0f, 1.5f, &count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(FindTriggers(track, 1.5f, 2.0f, &count), 3);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(FindTriggers(track, 1.6f, 9.0f, &count), -1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(FindTriggers(track, 0.6f, 0.9f, &count), -1);
    EXPECT_EQ(count, 0u);
}

TEST(CinClock, AStepIsTheRealTimeTimesRateAndScaleCappedAtAQuarterSecond) {
    CFakeClock fake;
    CClock clock;
    // File times count units of 100 ns, so 20000000 is 2 s, far over the cap.
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + 20000000);  // 2 s
    clock.Tick();
    EXPECT_DOUBLE_EQ(clock.Step(), 0.25);
    EXPECT_DOUBLE_EQ(clock.Time(), 0.25);
    clock.SetScale(2.0);
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + 20000000 + 500000);  // 50 ms
    clock.Tick();
    EXPECT_NEAR(clock.Step(), 0.1, 1e-12);
    clock.SetRate(-1.0);  // runs backwards, no lower bound
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + 40000000);
    clock.Tick();
    // From 2.05 s to 4 s is 1.95 s of real time, times rate -1 and scale 2: -3.9, well past a
    // quarter second backwards.
    EXPECT_NEAR(clock.Step(), -2 * 1.95, 1e-9);
    clock.Jump(3.0);
    EXPECT_EQ(clock.Time(), 3.0);
    EXPECT_EQ(clock.Step(), 0.0);
}

TEST(CinFade, ARampReachesItsTargetAtItsDurationAndZeroDurationJumps) {
    CFade fade;
    EXPECT_TRUE(fade.IsDone());
    fade.Set(0.0f, 2.0f);
    EXPECT_FALSE(fade.IsDone());
    fade.Advance(0.5f);
    // The fade starts at 1, so a quarter of the way to 0 it stands at 0.75.
    EXPECT_FLOAT_EQ(fade.Value(), 0.75f);
    // Overshoots the 1.5 s that are left: the value must stop at the target and not run below it.
    fade.Advance(5.0f);
    EXPECT_TRUE(fade.IsDone());
    EXPECT_EQ(fade.Value(), 0.0f);
    fade.Set(0.6f, 0);
    EXPECT_TRUE(fade.IsDone());
    EXPECT_EQ(fade.Value(), 0.6f);
    fade.Advance(1.0f);
    EXPECT_EQ(fade.Value(), 0.6f);
}

}  // namespace
