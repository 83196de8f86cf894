// Streaks: refused definitions, emission while moving, breaks on jumps and
// emitting changes, closed loops, dead rows, long frames, bounds, the
// segment limit, and draws that write exactly the published counts over
// many random frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffectInt.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/LogCapture.h"

namespace {

// Streaks are driven frame by frame: anchors are placed, GrStreakAdvance runs, and then the
// segments, flags, bounds or built geometry are checked. Most tests go through the fixture, where
// Make creates the streak with its anchors, Step moves them together and Build reads the result
// into guarded buffers. Anchors must all be added before the first step, and emission is switched
// on separately. Params gives the tests a common starting definition, with the anchor count, flags
// and spawnDist left to the caller.
GrStreakParams Params(uint32_t anchors, uint32_t flags = 0, float spawnDist = 1) {
    GrStreakParams p{};
    p.texCoordSets = 1;
    p.spawnDist = spawnDist;
    p.texScale = 1;
    p.flags = flags;
    p.anchorCount = anchors;
    return p;
}

class GrStreakEffectTest : public GrEffectDrawTest {
protected:
    // The streak is released before the base class tears down its own state. It stays null in
    // tests that create a streak of their own.
    void TearDown() override {
        if (m_streak)
            m_streak->Release();
        GrEffectDrawTest::TearDown();
    }
    // Anchors one unit apart along y, each living lifetime seconds.
    GrStreak* Make(const GrStreakParams& params, float lifetime = 1, uint32_t anchorFlags = 0) {
        // The pointer is overwritten without a release, so a test that calls Make again must
        // release the previous streak first.
        m_streak = GrStreakCreate(params);
        // The last argument is true for the final anchor alone. For a closed loop the streak then
        // has one anchor more than was added here.
        for (uint32_t i = 0; i < params.anchorCount; ++i)
            GrStreakAddAnchor(m_streak, anchorFlags, lifetime, 1, 0, i + 1 == params.anchorCount);
        return m_streak;
    }
    // Every anchor at x (y = its index), then one step.
    void Step(float x, float dt = 0.05f, float scale = 1) {
        const uint32_t n = GrStreakGetAnchorCount(m_streak);
        // In a closed loop the last anchor is left unplaced, because the streak itself must make
        // it follow anchor 0.
        const uint32_t placed = (m_streak->m_params.flags & GR_STREAK_CLOSED_LOOP) ? n - 1 : n;
        for (uint32_t i = 0; i < placed; ++i)
            GrStreakSetAnchorTransform(m_streak, i, GrTestTranslation(x, static_cast<float>(i), 0), true);
        GrStreakAdvance(m_streak, {0, 0, 0}, dt, scale);
    }
    // The device's read into guarded buffers: false when the build wrote
    // other than the published counts or past them.
    bool Build() {
        const uint32_t stride = GrFvfCalcStride(m_streak->GetFvf());
        const uint32_t vertices = m_streak->GetVertexCount(), indices = m_streak->GetIndexCount();
        // 64 spare bytes behind the vertices and 8 spare indices hold a known pattern, so a write
        // past the published counts shows up.
        std::vector<uint8_t> out(size_t{stride} * vertices + 64, 0xCD);
        std::vector<uint16_t> idx(indices + 8, 0xCDCD);
        Matrix43 view;
        view.SetIdentity();
        uint32_t transformed = 0;
        GrDynasetOutputArgs args{};
        args.vertexCount = vertices;
        args.vertices = out.data();
        args.fvf = m_streak->GetFvf();
        args.indexCount = indices;
        args.indices = idx.data();
        args.view = &view;
        args.transformed = &transformed;
        // Capture starts before Output, so a line logged during the build also makes the result
        // false.
        CLogCapture log;
        m_streak->Output(args);
        bool guarded = true;
        for (size_t i = out.size() - 64; i < out.size(); ++i)
            guarded = guarded && out[i] == 0xCD;
        for (size_t i = indices; i < idx.size(); ++i)
            guarded = guarded && idx[i] == 0xCDCD;
        // An index the build failed to write keeps the value 0xCDCD, 52685, and is caught here
        // whenever the vertex count is no higher than that. With no vertices the limit is 1, so
        // index 0 alone passes.
        for (uint32_t i = 0; i < indices; ++i)
            guarded = guarded && idx[i] < std::max(vertices, 1u);
        return guarded && CLogCapture::Take().empty();
    }
    // Owned by the fixture and released in TearDown.
    GrStreak* m_streak = nullptr;
};

TEST_F(GrStreakEffectTest, DefinitionsPastTheLimitsAreRefused) {
    // The closing anchor would bring 0xFFFF up to 0x10000, one more than 16 bits can hold.
    EXPECT_EQ(GrStreakCreate(Params(0xFFFF, GR_STREAK_CLOSED_LOOP)), nullptr);
    GrStreak* streak = GrStreakCreate(Params(2));
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(GrStreakAddAnchor(streak, 0, 1, 1, 0, false), 0u);
    EXPECT_EQ(GrStreakAddAnchor(streak, 0, 1, 1, 0, true), 1u);
    // Two anchors were declared and both are in, so a third gets the failure value instead of an
    // index.
    EXPECT_EQ(GrStreakAddAnchor(streak, 0, 1, 1, 0, true), 0xFFFFFFFFu);
    GrStreakRemoveAnchors(streak, 1);
    EXPECT_EQ(GrStreakGetAnchorCount(streak), 2u) << "two must remain";
    // Anchor 5 does not exist. The call has to return without touching anything outside the two
    // anchors.
    GrStreakSetAnchorColors(streak, 5, 0, 0);
    streak->Release();
}

TEST_F(GrStreakEffectTest, OneAnchorMakesNoQuads) {
    Make(Params(1));
    for (int f = 0; f < 10; ++f)
        Step(static_cast<float>(f));
    EXPECT_EQ(GrStreakGetVertexCount(m_streak), 0u);
    EXPECT_EQ(GrStreakGetIndexCount(m_streak), 0u);
    EXPECT_TRUE(Build());
    uint32_t transformed = 0;
    // Counts stay 0 and the buffers null, so Output may fill in the transformed flag and nothing
    // else.
    GrDynasetOutputArgs nothing{};
    nothing.fvf = m_streak->GetFvf();
    nothing.transformed = &transformed;
    m_streak->Output(nothing);
    EXPECT_EQ(transformed, 1u) << "nothing to write into no buffers";
}

TEST_F(GrStreakEffectTest, AMovingEmittingStreakDrawsItsRowsThroughTheNullDevice) {
    Make(Params(3));
    GrStreakSetEmitting(m_streak, true);
    // Each step covers half of the spawnDist of 1, so rows must come from distance gathered over
    // several steps.
    for (int f = 0; f < 6; ++f)
        Step(static_cast<float>(f) * 0.5f);
    ASSERT_GT(GrStreakGetSegmentCount(m_streak), 0u);
    // A row holds one segment per anchor, so three anchors give a multiple of 3.
    EXPECT_EQ(GrStreakGetSegmentCount(m_streak) % 3, 0u);
    ASSERT_GT(GrStreakGetIndexCount(m_streak), 0u);
    EXPECT_TRUE(Build());
    EXPECT_EQ(DrawFrame(m_streak), 1u);
    EXPECT_TRUE(DrewCounts(GrStreakGetVertexCount(m_streak), GrStreakGetIndexCount(m_streak) / 3));
}

TEST_F(GrStreakEffectTest, AStillStreakEmitsNothingAndItsRowsDieLeavingTheLastDeadOne) {
    // A lifetime of 0.3 seconds is six steps of 0.05, so the ten steps below, 0.5 seconds, outlast
    // the rows.
    Make(Params(2), 0.3f);
    GrStreakSetEmitting(m_streak, true);
    Step(0);
    Step(1);
    Step(2);
    GrStreakSetEmitting(m_streak, false);
    Step(2);
    // Taken after the step that follows switching off, so a row added by that change is already
    // counted.
    const uint32_t rows = GrStreakGetSegmentCount(m_streak) / 2;
    ASSERT_GT(rows, 1u);
    bool fadingEnd = false;
    for (int f = 0; f < 10; ++f) {
        Step(2);
        EXPECT_LE(GrStreakGetSegmentCount(m_streak), 2 * rows) << "nothing new";
        const uint32_t live = GrStreakGetSegmentCount(m_streak);
        // Age counts down, and 0 means dead. The test on live comes first because it guarantees
        // more than one row, and so valid segment numbers, before the first and last are read.
        fadingEnd = fadingEnd || (live > 2 && GrStreakSegment(m_streak, 0).age == 0 &&
                                  GrStreakSegment(m_streak, live - 1).age > 0);
    }
    EXPECT_TRUE(fadingEnd) << "a dead row stays while later rows live";
    EXPECT_EQ(GrStreakGetSegmentCount(m_streak), 0u);
    EXPECT_EQ(GrStreakGetLifetimeLeft(m_streak), 0);
    EXPECT_TRUE(Build());
}

TEST_F(GrStreakEffectTest, AJumpPastAThousandTimesTheScaleBreaksTheTrail) {
    // The second scale shows that the limit follows it: the jump is then about 20 units, past 1000
    // * 0.01 = 10 but far below the 1000 that applies at scale 1.
    for (float scale : {1.0f, 0.01f}) {
        if (m_streak)
            m_streak->Release();
        Make(Params(2, 0, 0.5f));
        GrStreakSetEmitting(m_streak, true);
        Step(0, 0.05f, scale);
        Step(0.5f * scale, 0.05f, scale);
        Step(2000 * scale, 0.05f, scale);
        Step(2001 * scale, 0.05f, scale);
        bool gap = false;
        for (uint32_t i = 0; i < GrStreakGetSegmentCount(m_streak); ++i) {
            const float x = GrStreakGetSegmentPosition(m_streak, i).x;
            // The rows may lie near the start or from the landing point on. Anything between would
            // mean the jump was filled with segments.
            EXPECT_TRUE(x <= 1 * scale || x >= 2000 * scale) << "a segment inside the jump at " << x << " " << scale;
            gap = gap || (GrStreakGetSegmentFlags(m_streak, i) & GR_STREAK_POINT_GAP);
        }
        EXPECT_TRUE(gap) << "the new strip starts with a break mark";
        EXPECT_TRUE(Build());
    }
}

TEST_F(GrStreakEffectTest, AClosedLoopsLastAnchorIsAlwaysTheFirst) {
    Make(Params(3, GR_STREAK_CLOSED_LOOP));
    ASSERT_EQ(GrStreakGetAnchorCount(m_streak), 4u);
    // Colours are set on anchor 0 alone, so finding them on anchor 3 proves they were carried
    // over.
    GrStreakSetAnchorColors(m_streak, 0, 0xFF102030, 0x80405060);
    GrStreakSetEmitting(m_streak, true);
    for (int f = 0; f < 5; ++f)
        Step(static_cast<float>(f));
    const GrStreakAnchor& first = m_streak->m_anchors[0];
    const GrStreakAnchor& closing = m_streak->m_anchors[3];
    EXPECT_EQ(closing.current.y, first.current.y);
    EXPECT_EQ(closing.tangentCur.x, first.tangentCur.x);
    EXPECT_EQ(closing.colorStart, 0xFF102030u);
    const uint32_t segments = GrStreakGetSegmentCount(m_streak);
    // Two full rows of four, so the loop below compares more than one.
    ASSERT_GE(segments, 8u);
    // In each row, segment 0 belongs to the first anchor and segment 3 to the closing one.
    for (uint32_t row = 0; row < segments; row += 4)
        EXPECT_EQ(GrStreakGetSegmentPosition(m_streak, row + 3).y, GrStreakGetSegmentPosition(m_streak, row).y);
    EXPECT_TRUE(Build());
}

TEST_F(GrStreakEffectTest, AnchorEditsKeepTheClosingAnchorAndPartialColours) {
    Make(Params(4, GR_STREAK_CLOSED_LOOP));
    GrStreakSetAnchorColors(m_streak, 0, 0x11223344, 0x55667788);
    const float red = 1, alpha = 0;
    // A null entry leaves its channel alone. The first entry sets red and the fourth alpha, so
    // 0x11223344 becomes 0x00FF3344.
    const float* const values[8] = {&red, nullptr, nullptr, &alpha, nullptr, nullptr, nullptr, nullptr};
    GrStreakSetAnchorColorsF(m_streak, 0, values);
    EXPECT_EQ(m_streak->m_anchors[0].colorStart, 0x00FF3344u) << "red set, alpha cleared, the rest kept";
    EXPECT_EQ(m_streak->m_anchors[4].colorStart, 0x00FF3344u) << "the closing anchor follows anchor 0";
    GrStreakRemoveAnchors(m_streak, 2);
    // Two of the four added anchors are left, plus the closing one, which moves from index 4 to
    // index 2.
    ASSERT_EQ(GrStreakGetAnchorCount(m_streak), 3u);
    EXPECT_EQ(m_streak->m_anchors[2].colorStart, 0x00FF3344u) << "the closing anchor stays last";
    // The middle one of three anchors gets 1 / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ(m_streak->m_anchors[1].texV, 0.5f) << "texture v spread again";
}

TEST_F(GrStreakEffectTest, ChangingTheEmittingFlagBreaksTheTrail) {
    // A lifetime of 10 seconds keeps rows alive through the seven short steps, so a break mark
    // cannot vanish with a dead row.
    Make(Params(2), 10);
    GrStreakSetEmitting(m_streak, true);
    for (int f = 0; f < 4; ++f)
        Step(static_cast<float>(f));
    GrStreakSetEmitting(m_streak, false);
    Step(4);
    GrStreakSetEmitting(m_streak, true);
    Step(5);
    Step(6);
    unsigned gaps = 0;
    // Steps by two to look at the first segment of each row, so a break is counted once per row.
    for (uint32_t i = 0; i < GrStreakGetSegmentCount(m_streak); i += 2)
        gaps += (GrStreakGetSegmentFlags(m_streak, i) & GR_STREAK_POINT_GAP) != 0;
    EXPECT_GE(gaps, 1u);
    EXPECT_TRUE(Build());
}

TEST_F(GrStreakEffectTest, ZeroStepsChangeNothingAndLongOnesCountAsATenth) {
    Make(Params(2), 10);
    GrStreakSetEmitting(m_streak, true);
    Step(0);
    Step(1);
    const uint32_t segments = GrStreakGetSegmentCount(m_streak);
    // Neither a zero nor a negative time step may add or remove segments.
    GrStreakAdvance(m_streak, {0, 0, 0}, 0, 1);
    GrStreakAdvance(m_streak, {0, 0, 0}, -1, 1);
    EXPECT_EQ(GrStreakGetSegmentCount(m_streak), segments);
    const float before = GrStreakGetLifetimeLeft(m_streak);
    GrStreakAdvance(m_streak, {0, 0, 0}, 0.5f, 1);
    // The step of 0.5 seconds takes just 0.1 off the remaining lifetime. The tolerance allows for
    // float rounding.
    EXPECT_NEAR(before - GrStreakGetLifetimeLeft(m_streak), 0.1f, 1e-5f);
}

TEST_F(GrStreakEffectTest, BoundsPastAMillionAreLoggedAndZeroed) {
    Make(Params(2));
    GrStreakSetEmitting(m_streak, true);
    // Capture begins before the first step, so the count below covers both steps and the error
    // must appear exactly once.
    CLogCapture log;
    Step(0);
    Step(2000000);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error:Invalid streak bounds (world space=true)"), 1);
    EXPECT_EQ(m_streak->BoundsCenter()[0], 0);
    // A half extent of up to 1 is accepted, so the box need not be exactly zero in size.
    EXPECT_LE(m_streak->BoundsHalfExtents()[0], 1);
}

TEST_F(GrStreakEffectTest, RowsStopAtTheSegmentLimitAndTheDrawStaysInItsCounts) {
    // The spacing of 0.001 asks for far more rows per one-unit step than fit, and the lifetime of
    // 100 seconds keeps old rows from making room.
    Make(Params(1000, 0, 0.001f), 100);
    GrStreakSetEmitting(m_streak, true);
    for (int f = 0; f < 4; ++f)
        Step(static_cast<float>(f));
    EXPECT_LE(GrStreakGetSegmentCount(m_streak), GR_STREAK_MAX_SEGMENTS);
    // A row takes 1000 segments, so when no further whole row fits, fewer than 1000 places are
    // left unused.
    EXPECT_GT(GrStreakGetSegmentCount(m_streak), GR_STREAK_MAX_SEGMENTS - 1000);
    EXPECT_LE(GrStreakGetVertexCount(m_streak), 0xFFFFu);
    EXPECT_TRUE(Build());
}

TEST_F(GrStreakEffectTest, OverTenThousandRandomFramesTheBuilderWritesThePublishedCounts) {
    // The fixed seed repeats the same generator sequence on each run, so a failure can be looked
    // into again.
    std::mt19937 random(54);
    std::uniform_real_distribution<float> unit(0, 1);
    const uint32_t flagSets[] = {0, GR_STREAK_CLOSED_LOOP | GR_STREAK_NORMALS, GR_STREAK_FOUR_PER_POINT | GR_STREAK_NO_SCROLL,
                                 GR_STREAK_CENTRE_SUBSTREAKS};
    unsigned failures = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        // Each flag set gets 2500 frames on a new streak, with 2, 3, 4 and then 5 anchors. The old
        // streak is released first because the pointer is replaced.
        if (frame % 2500 == 0) {
            if (m_streak)
                m_streak->Release();
            GrStreakParams p = Params(2 + frame / 2500, flagSets[frame / 2500], 0.2f);
            p.jitter = 0.01f;
            p.noise = 0.5f;
            p.velocity = {0, 0, 1};
            m_streak = GrStreakCreate(p);
            // Anchor 1 ends a run, which splits the rows across their width. Lifetimes between 0.2
            // and 1.2 seconds let anchors of the same row die at different times.
            for (uint32_t i = 0; i < p.anchorCount; ++i)
                GrStreakAddAnchor(m_streak, (i == 1 ? GR_STREAK_ANCHOR_ENDS_RUN : 0) | GR_STREAK_ANCHOR_KEEP_ALPHA,
                                  0.2f + unit(random), 2, 0, i + 1 == p.anchorCount);
        }
        if (unit(random) < 0.05f)
            GrStreakSetEmitting(m_streak, unit(random) < 0.7f);
        // About one frame in a hundred is moved 5000 units, past the break distance of 1000 at
        // scale 1.
        const float jump = unit(random) < 0.01f ? 5000.0f : 0.0f;
        // x climbs to 199 * 0.3 = 59.7 and then falls back to 0, a long move that is still below
        // the break distance.
        const float x = static_cast<float>(frame % 200) * 0.3f + jump;
        const uint32_t n = GrStreakGetAnchorCount(m_streak);
        const uint32_t placed = (m_streak->m_params.flags & GR_STREAK_CLOSED_LOOP) ? n - 1 : n;
        for (uint32_t i = 0; i < placed; ++i)
            GrStreakSetAnchorTransform(m_streak, i, GrTestTranslation(x, unit(random) + static_cast<float>(i), 0),
                                       unit(random) < 0.9f);
        // The time step runs from -0.01 to 0.11, which takes in negative steps and ones longer
        // than the tenth of a second that is counted.
        GrStreakAdvance(m_streak, {unit(random), 0, 0}, unit(random) * 0.12f - 0.01f, 1);
        // Failures are added up rather than stopping the test, so the total shows how many frames
        // went wrong.
        failures += !Build();
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
