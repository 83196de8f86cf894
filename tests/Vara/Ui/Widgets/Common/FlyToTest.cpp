// The fly-to manager and its sparks: the eight speeds by child code, the
// short-distance factor, the slices of an advance, the arrival (the owner
// told once, the flash, the trail gone 1.5 s later), a second close, the
// sparkle ring, the cap of live flights per owner with its reused codes,
// and an owner that goes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/FinisherSwirl/FinisherSwirl.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

struct Owner final : IFlyToOwner {
    uint32_t frame = 0;
    std::vector<uint32_t> arrived;
    uint32_t GetBaseChildCode() override { return 500; }
    uint32_t GetFrame() override { return frame; }
    int GetDepth() override { return 7; }
    void OnArrived(uint32_t code) override { arrived.push_back(code); }
};

class FlyToTest : public UiCtlTest {
protected:
    void SetUp() override {
        TestRandomStartup();
        UiCtlTest::SetUp();
        m_owner.frame = m_parent;
    }
    void TearDown() override {
        Manager()->RemoveOwner(&m_owner);
        UiCtlTest::TearDown();
    }
    static FlyToManager* Manager() { return FlyToManagerGet(); }
    float Speed(uint32_t code) {
        const FlyToFlight* f = Manager()->FindFlight(&m_owner, code);
        return f ? f->speed : -1;
    }
    Owner m_owner;
};

TEST_F(FlyToTest, SparksFlyAtEightSpeedsByTheirCodeAndShortFlightsSlowly) {
    // Far apart (512 or more) the factor is 1: the speed is the code's.
    for (uint32_t i = 0; i < 9; ++i) {
        const uint32_t code = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{600, 0});
        EXPECT_EQ(code, 500 + i);
        EXPECT_NEAR(Speed(code), i == 8 ? 400 : 400 + 50 * static_cast<float>(i), 1e-3f) << i;
        const uint32_t frame = FrameGetChild(m_parent, code);
        ASSERT_TRUE(FrameHasClass(frame, SwirlTrailProc));
        // Centred on the start point at its native size (the head's).
        const Rect2f r = FrameGetRect(frame);
        EXPECT_NEAR((r.x0 + r.x1) / 2, 0, 1e-3f);
        EXPECT_NEAR(r.x1 - r.x0, FINISHER_SWIRL_ART_SIZE * 0.1f, 1e-3f);
    }
    Manager()->RemoveOwner(&m_owner);
    // Closer than 100 units: a tenth; 306 units: halfway between.
    const uint32_t near = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{50, 0});
    EXPECT_NEAR(Speed(near), (400 + 50 * static_cast<float>((near - 500) % 8)) * 0.1f, 1e-3f);
    const uint32_t mid = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{0, 306});
    EXPECT_NEAR(Speed(mid), (400 + 50 * static_cast<float>((mid - 500) % 8)) * 0.55f, 1e-2f);
    // The same start and end: no direction, no speed, and no crash.
    const uint32_t still = Manager()->Launch(&m_owner, Coord2f{10, 10}, Coord2f{10, 10});
    EXPECT_FLOAT_EQ(Speed(still), 0);
}

TEST_F(FlyToTest, AnAdvanceRunsInSlicesAndTheSparkLandsOnceAtItsEnd) {
    const uint32_t code = Manager()->Launch(&m_owner, Coord2f{100, 100}, Coord2f{700, 100});
    const float start = Speed(code);
    Manager()->Advance(0.1f);
    EXPECT_EQ(Manager()->GetSliceCount(), 3u);
    EXPECT_NEAR(Speed(code), start + 1.0f, 1e-3f) << "10 a second more";
    Manager()->Advance(0.01f);
    EXPECT_EQ(Manager()->GetSliceCount(), 1u);
    const float t = Manager()->FindFlight(&m_owner, code)->t;
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 1);
    const uint32_t frame = FrameGetChild(m_parent, code);
    // Fly on: the frame follows the path and lands on the end point.
    for (int i = 0; i < 200 && m_owner.arrived.empty(); ++i) {
        Manager()->Advance(1.0f / 30);
        Step(1.0f / 30);
    }
    ASSERT_EQ(m_owner.arrived, std::vector<uint32_t>{code});
    EXPECT_EQ(Manager()->GetFlightCount(&m_owner), 0u);
    ASSERT_TRUE(FrameIsValid(frame));
    const Rect2f r = FrameGetRect(frame);
    EXPECT_NEAR((r.x0 + r.x1) / 2, 700, 0.5f);
    EXPECT_NEAR((r.y0 + r.y1) / 2, 100, 0.5f);
    // Closed on arrival: the head goes, the flash plays, the trail fades
    // out and goes 1.5 s later.
    SwirlTrail* trail = SwirlTrailGet(frame);
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->IsClosing());
    EXPECT_EQ(FrameGetChild(frame, SWIRL_TRAIL_CHILD_HEAD), 0u);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(frame, SWIRL_TRAIL_CHILD_FLASH), AttentionAnimationProc));
    Manager()->Advance(1.0f);
    EXPECT_EQ(m_owner.arrived.size(), 1u) << "told once";
    Step(1.4f);
    EXPECT_TRUE(FrameIsValid(frame));
    Step(0.2f);
    EXPECT_FALSE(FrameIsValid(frame));
}

TEST_F(FlyToTest, ASecondCloseIsNotHandledAndStartsNoSecondFlash) {
    const uint32_t frame = FrameCreate(m_parent, 0, 3, SwirlTrailProc, nullptr);
    EXPECT_FALSE(FrameClose(frame)) << "the first close is the trail's own";
    const uint32_t flash = FrameGetChild(frame, SWIRL_TRAIL_CHILD_FLASH);
    EXPECT_NE(flash, 0u);
    Step(0.1f);
    EXPECT_EQ(FrameGetChild(frame, SWIRL_TRAIL_CHILD_FLASH), flash);
    EXPECT_TRUE(FrameClose(frame)) << "the second is not handled: the frame goes";
}

TEST_F(FlyToTest, ATrailKeepsEightSparklesTheNinthOverwritingTheOldest) {
    SwirlTrail* trail = CtlInstanceCreateChild<SwirlTrail>(m_parent, 0, 3, nullptr);
    ASSERT_NE(trail, nullptr);
    FrameSetPosSize(trail->m_frameId, Coord2f{100, 100}, Coord2f{25.6f, 25.6f});
    Update();
    trail->Step(0.01f);  // the first update only starts it
    EXPECT_EQ(trail->GetSparkleCount(), 0u);
    for (int i = 0; i < 8; ++i)
        trail->Step(0.2f);
    EXPECT_EQ(trail->GetSparkleCount(), 8u);
    EXPECT_EQ(trail->GetWriteIndex(), 0u);
    const SwirlTrail::Sparkle first = trail->GetSparkle(0);
    trail->Step(0.2f);
    EXPECT_EQ(trail->GetSparkleCount(), 8u);
    EXPECT_EQ(trail->GetWriteIndex(), 1u);
    EXPECT_NE(trail->GetSparkle(0).phase, first.phase) << "the oldest overwritten";
    // A long frame emits one sparkle per 0.2 s, still within the ring.
    trail->Step(3.0f);
    EXPECT_EQ(trail->GetSparkleCount(), 8u);
    // Drawn: two quads for each sparkle younger than 1.5 s.
    Update();
    EXPECT_GT(CountLayer(trail->m_frameId, 0), 0u);
    EXPECT_EQ(CountLayer(trail->m_frameId, 0) % 2, 0u);
}

// Launches follow the server's gains: past the cap the oldest spark lands
// at once, and the codes stay in a window above the base however many
// sparks have flown.
TEST_F(FlyToTest, LiveFlightsAreCappedPerOwnerAndCodesAreReused) {
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < FLY_TO_MAX_FLIGHTS; ++i)
        codes.push_back(Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{800, 0}));
    EXPECT_TRUE(m_owner.arrived.empty());
    Manager()->Advance(0.1f);  // every flight has moved: the oldest is the first launched, not the slowest
    const uint32_t next = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{800, 0});
    EXPECT_EQ(m_owner.arrived, std::vector<uint32_t>{codes[0]});
    EXPECT_EQ(Manager()->GetFlightCount(&m_owner), FLY_TO_MAX_FLIGHTS);
    EXPECT_EQ(Manager()->FindFlight(&m_owner, codes[0]), nullptr);
    EXPECT_NE(Manager()->FindFlight(&m_owner, next), nullptr);
    EXPECT_TRUE(SwirlTrailGet(FrameGetChild(m_parent, codes[0]))->IsClosing());
    // Hundreds more, each landing and fading before the next: the codes
    // never leave the window and never meet a frame still there.
    Manager()->RemoveOwner(&m_owner);
    for (int i = 0; i < 300; ++i) {
        const uint32_t code = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{50, 0});
        EXPECT_GE(code, 500u);
        EXPECT_LT(code, 500 + FLY_TO_CODE_WINDOW);
        EXPECT_TRUE(FrameHasClass(FrameGetChild(m_parent, code), SwirlTrailProc));
        Manager()->RemoveOwner(&m_owner);
        FrameDestroy(FrameGetChild(m_parent, code));
    }
    // With every code of the window held by a fading trail, the next takes
    // the code in turn from the oldest trail.
    for (uint32_t i = 0; i < FLY_TO_CODE_WINDOW; ++i)
        FrameCreate(m_parent, 0, 500 + i, SwirlTrailProc, nullptr);
    const uint32_t code = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{50, 0});
    EXPECT_LT(code, 500 + FLY_TO_CODE_WINDOW);
    EXPECT_NE(Manager()->FindFlight(&m_owner, code), nullptr);
}

TEST_F(FlyToTest, AnOwnerThatGoesHearsNothingMoreAndItsFramesStay) {
    const uint32_t code = Manager()->Launch(&m_owner, Coord2f{0, 0}, Coord2f{40, 0});
    Manager()->RemoveOwner(&m_owner);
    EXPECT_EQ(Manager()->GetFlightCount(&m_owner), 0u);
    Manager()->Advance(5.0f);
    EXPECT_TRUE(m_owner.arrived.empty());
    EXPECT_NE(FrameGetChild(m_parent, code), 0u);
}

}  // namespace
