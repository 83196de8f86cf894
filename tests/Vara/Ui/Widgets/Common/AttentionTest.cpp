// The attention burst on a stepped clock, the arrow's direction, motion and
// leave, and the spotlight dimmer around a hole; targets a minimised
// window leaves empty hide both.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "tests/Support/TestRandom.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/AttentionArrow/AttentionArrow.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class AttentionTest : public UiCtlTest {
protected:
    void SetUp() override {
        // The burst's glow starts at a random phase.
        TestRandomStartup();
        UiCtlTest::SetUp();
    }
    AttentionAnimation* Burst(uint32_t style) {
        const uint32_t frameId = AttentionAnimationCreate(Owner(), 5, style, 0x7FFFFFFF);
        return static_cast<AttentionAnimation*>(FrameGetInstance(frameId));
    }
    // An owner that places its burst in its arrange, as owners do.
    static void OwnerProc(const FrameMsgHeader* hdr, void* in, void* out) {
        if (hdr->msgId == FRAME_MSG_ARRANGE)
            AttentionAnimationSetPos(hdr->frameId, 5, Coord2f{300, 300});
        FrameDefaultProc(hdr, in, out);
    }
    uint32_t Owner() {
        if (!m_owner) {
            m_owner = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 30, OwnerProc, nullptr);
            Update();
        }
        return m_owner;
    }
    uint32_t m_owner = 0;
    AttentionArrow* Arrow(uint32_t style = 0) {
        const uint32_t frameId = AttentionArrowCreate(m_parent, 6, style, 10);
        FrameSetPosSize(frameId, Coord2f{0, 0}, Coord2f{1024, 768});
        return static_cast<AttentionArrow*>(FrameGetInstance(frameId));
    }
    static void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            Step(dt);
    }
};

TEST_F(AttentionTest, ATenSecondBurstGlowsAndStartsFadingAtEightPointEightSeconds) {
    AttentionAnimation* burst = Burst(ATTENTION_STYLE_SIZE_80 | ATTENTION_STYLE_DURATION_10);
    const uint32_t frameId = burst->m_frameId;
    EXPECT_FLOAT_EQ(burst->GetSize(), 80);
    EXPECT_FLOAT_EQ(burst->GetRemaining(), 10);
    EXPECT_FLOAT_EQ(burst->GetZoom().current, 4);
    Steps(2);  // placed by its owner, then drawn
    // The ring (two layers) zooms in over the glow (two layers).
    const std::vector<CtlArtPiece> pieces = Pieces(frameId);
    ASSERT_EQ(pieces.size(), 4u);
    const float half = 40 * burst->GetZoom().current;
    EXPECT_FLOAT_EQ(pieces[0].rect.x1, half);
    EXPECT_EQ(pieces[0].files[0], ATTENTION_TEXTURES[0]);
    EXPECT_EQ(pieces[1].files[0], ATTENTION_TEXTURES[5]);
    EXPECT_FLOAT_EQ(pieces[2].rect.x1, 40);
    EXPECT_EQ(pieces[2].files[0], ATTENTION_TEXTURES[8]);

    Steps(85);  // 8.7 s
    EXPECT_FLOAT_EQ(burst->GetGlow().target, 1);
    Steps(1);
    EXPECT_FLOAT_EQ(burst->GetGlow().target, 0);  // 8.8 s
    EXPECT_TRUE(FrameIsValid(frameId));
    Steps(11);
    EXPECT_TRUE(FrameIsValid(frameId));
    Steps(2);
    EXPECT_FALSE(FrameIsValid(frameId));

    EXPECT_ASSERTION(Burst(ATTENTION_STYLE_SIZE_80 | ATTENTION_STYLE_SIZE_128),
                     "(style & STYLE_FLAG_SIZE_MASK) == 0 || MathIsPow2(style & STYLE_FLAG_SIZE_MASK)");
}

TEST_F(AttentionTest, ARingNamedByATemporaryKeepsItsArtAfterTheNameIsGone) {
    // Callers name the art with a name of their own that ends with the call.
    uint32_t frameId = 0;
    {
        CtlArtName name = CtlArtFileName(70001);
        frameId = AttentionAnimationCreateTextured(Owner(), 5, ATTENTION_STYLE_SIZE_80, 0x7FFFFFFF, name.chars,
                                                   name.chars, nullptr, nullptr);
        name = CtlArtFileName(99999);  // the caller's storage moves on
    }
    Steps(2);
    const std::vector<CtlArtPiece> pieces = Pieces(frameId);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].files[0], 70001u);
    for (const CtlArtPiece& piece : pieces)
        EXPECT_NE(piece.files[0], 99999u);
}

TEST_F(AttentionTest, WithoutADurationTheBurstGoesWhenTheFlashHasFadedAndStopLeavesTheFade) {
    AttentionAnimation* flash = Burst(0);
    const uint32_t frameId = flash->m_frameId;
    int steps = 0;
    while (FrameIsValid(frameId) && steps < 200) {
        ASSERT_GT(flash->GetFlash().current, 0);  // alive only while the ring still shows
        Step(0.05f);
        ++steps;
    }
    EXPECT_FALSE(FrameIsValid(frameId));
    EXPECT_GT(steps, 10);

    AttentionAnimation* persistent = Burst(ATTENTION_STYLE_PERSISTENT);
    const uint32_t lasting = persistent->m_frameId;
    EXPECT_TRUE(persistent->IsPersistent());
    Steps(100);
    ASSERT_TRUE(FrameIsValid(lasting));
    AttentionAnimationStop(Owner(), 5);
    EXPECT_FLOAT_EQ(persistent->GetRemaining(), ATTENTION_FADE_SECONDS);
    Steps(11);
    EXPECT_TRUE(FrameIsValid(lasting));
    Steps(2);
    EXPECT_FALSE(FrameIsValid(lasting));
}

TEST_F(AttentionTest, AnAutomaticArrowStandsWhereTheTargetLeavesRoom) {
    const Rect2f bounds{0, 0, 1600, 1000};
    const struct {
        Coord2f centre;
        uint32_t direction;
    } cases[] = {
        {{200, 500}, ATTENTION_ARROW_RIGHT},
        {{1500, 500}, ATTENTION_ARROW_LEFT},
        {{800, 500}, ATTENTION_ARROW_ABOVE},
        {{800, 100}, ATTENTION_ARROW_ABOVE},
        {{200, 900}, ATTENTION_ARROW_BELOW},
    };
    for (const auto& c : cases) {
        AttentionArrow* arrow = Arrow();
        arrow->SetTarget(Rect2f{c.centre.x - 10, c.centre.y - 10, c.centre.x + 10, c.centre.y + 10}, bounds);
        EXPECT_EQ(arrow->GetDirection(), c.direction) << c.centre.x << ", " << c.centre.y;
    }
}

TEST_F(AttentionTest, TheAutomaticDirectionByBoundsAndItsChoiceKeptAfterwards) {
    const struct {
        Rect2f bounds;
        Coord2f centre;
        uint32_t direction;
    } cases[] = {
        {{0, 0, 1920, 1080}, {100, 540}, ATTENTION_ARROW_RIGHT},
        {{0, 0, 1920, 1080}, {1800, 540}, ATTENTION_ARROW_LEFT},
        {{0, 0, 1920, 1080}, {960, 540}, ATTENTION_ARROW_ABOVE},
        {{0, 0, 1920, 1080}, {960, 1000}, ATTENTION_ARROW_BELOW},
        // 300 high: all of it is the middle band, the side zones decide first.
        {{0, 0, 1920, 300}, {100, 280}, ATTENTION_ARROW_RIGHT},
        {{0, 0, 1920, 300}, {960, 280}, ATTENTION_ARROW_BELOW},
        // Narrower than 512: within 256 of both sides, the left test wins.
        {{0, 0, 400, 1080}, {200, 540}, ATTENTION_ARROW_RIGHT},
    };
    for (const auto& c : cases) {
        AttentionArrow* arrow = Arrow();
        arrow->SetTarget(Rect2f{c.centre.x - 10, c.centre.y - 10, c.centre.x + 10, c.centre.y + 10}, c.bounds);
        EXPECT_EQ(arrow->GetDirection(), c.direction) << c.bounds.x1 << "x" << c.bounds.y1 << " " << c.centre.x;
    }
    AttentionArrow* arrow = Arrow();
    arrow->SetTarget(Rect2f{90, 530, 110, 550}, Rect2f{0, 0, 1920, 1080});
    arrow->SetTarget(Rect2f{1790, 530, 1810, 550}, Rect2f{0, 0, 1920, 1080});
    EXPECT_EQ(arrow->GetDirection(), uint32_t{ATTENTION_ARROW_RIGHT});
    arrow->SetDirection(ATTENTION_ARROW_AUTO);
    arrow->SetTarget(Rect2f{1790, 530, 1810, 550}, Rect2f{0, 0, 1920, 1080});
    EXPECT_EQ(arrow->GetDirection(), uint32_t{ATTENTION_ARROW_LEFT});
}

TEST_F(AttentionTest, TheArrowSlidesInBobsTowardItsTargetAndLeaves) {
    AttentionArrow* arrow = Arrow();
    arrow->SetDirection(ATTENTION_ARROW_LEFT);
    arrow->SetTarget(Rect2f{600, 300, 700, 400}, Rect2f{0, 0, 1024, 768});
    AttentionArrowPlacement at = arrow->Place();
    EXPECT_FLOAT_EQ(at.arrowCenter.x, 600 - 64 - 512);  // far out as it appears
    EXPECT_FLOAT_EQ(at.arrowCenter.y, 350);
    EXPECT_TRUE(at.beam);
    Steps(4);
    EXPECT_EQ(arrow->GetState(), uint32_t{ATTENTION_ARROW_BOBBING});
    at = arrow->Place();
    EXPECT_FALSE(at.beam);
    EXPECT_FLOAT_EQ(at.arrowCenter.x, 600 - 64 - (0.5f - std::cos(arrow->GetPhase()) / 2) * 51);

    arrow->Hide();
    EXPECT_EQ(arrow->GetState(), uint32_t{ATTENTION_ARROW_LEAVING});
    Steps(5);
    EXPECT_EQ(arrow->GetState(), uint32_t{ATTENTION_ARROW_LEFT_SCREEN});
    Step(0.1f);
    EXPECT_TRUE(Pieces(arrow->m_frameId).empty());

    // Bobbing at once: the phase wraps.
    AttentionArrow* bobbing = Arrow(ATTENTION_ARROW_STYLE_IMMEDIATE);
    bobbing->SetTarget(Rect2f{600, 300, 700, 400}, Rect2f{0, 0, 1024, 768});
    Steps(20);
    EXPECT_NEAR(bobbing->GetPhase(), 8 - 2 * 3.14159265f, 1e-4f);
    bobbing->Hide();
    EXPECT_EQ(bobbing->GetState(), uint32_t{ATTENTION_ARROW_LEFT_SCREEN});
}

TEST_F(AttentionTest, AnEmptyOrInvertedTargetHidesTheArrowAndTheDimmerAndIsLoggedOnce) {
    AttentionArrow* arrow = Arrow();
    const unsigned before = DataCheckGetFailures();
    arrow->SetTarget(Rect2f{0, 0, 0, 0}, Rect2f{0, 0, 1024, 768});
    arrow->SetTarget(Rect2f{700, 300, 600, 400}, Rect2f{0, 0, 1024, 768});
    EXPECT_EQ(DataCheckGetFailures(), before + 1);
    EXPECT_FALSE(FrameIsShown(arrow->m_frameId));
    Step(0.1f);
    EXPECT_TRUE(Pieces(arrow->m_frameId).empty());
    arrow->SetTarget(Rect2f{600, 300, 700, 400}, Rect2f{0, 0, 1024, 768});
    EXPECT_TRUE(FrameIsShown(arrow->m_frameId));
    Step(0.1f);
    EXPECT_FALSE(Pieces(arrow->m_frameId).empty());

    SpotlightDimmer dimmer;
    SpotlightDimmerCreate(m_parent, 20, 5);
    SpotlightDimmerLayout(&dimmer, m_parent, 20, Rect2f{100.5f, 100, 200, 150}, Rect2f{0, 0, 1024, 768});
    // Above, below, left and right of the hole, covering the bounds.
    const Rect2f above = FrameGetRect(FrameGetChild(m_parent, 20));
    EXPECT_FLOAT_EQ(above.y0, 150);
    EXPECT_FLOAT_EQ(above.x1, 200);
    EXPECT_FLOAT_EQ(above.y1, 768);
    const Rect2f right = FrameGetRect(FrameGetChild(m_parent, 23));
    EXPECT_FLOAT_EQ(right.x0, 200);
    EXPECT_FLOAT_EQ(right.y0, 100);
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(m_parent, 22)).x1, 100);  // floored
    SpotlightDimmerShow(&dimmer);
    for (int i = 0; i < 40; ++i)
        SpotlightDimmerStep(&dimmer, m_parent, 20, 0.05f);
    auto* piece = static_cast<SpotlightPiece*>(FrameGetInstance(FrameGetChild(m_parent, 21)));
    EXPECT_FLOAT_EQ(piece->GetOpacity(), SPOTLIGHT_OPACITY);
    EXPECT_TRUE(FrameIsShown(piece->m_frameId));
    // A hole on the bounds' bottom-left corner (an anchor at the screen's
    // edge): the pieces below and to the left cover nothing.
    SpotlightDimmerLayout(&dimmer, m_parent, 20, Rect2f{0, 0, 50, 40}, Rect2f{0, 0, 1024, 768});
    EXPECT_FLOAT_EQ(FrameGetSize(FrameGetChild(m_parent, 21)).y, 0);
    EXPECT_FLOAT_EQ(FrameGetSize(FrameGetChild(m_parent, 22)).x, 0);
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(m_parent, 23)).x1, 1024);

    const unsigned beforeDimmer = DataCheckGetFailures();
    SpotlightDimmerLayout(&dimmer, m_parent, 20, Rect2f{200, 100, 100, 150}, Rect2f{0, 0, 1024, 768});
    SpotlightDimmerLayout(&dimmer, m_parent, 20, Rect2f{200, 100, 100, 150}, Rect2f{0, 0, 1024, 768});
    EXPECT_EQ(DataCheckGetFailures(), beforeDimmer + 1);
    for (uint32_t n = 0; n < SPOTLIGHT_PIECES; ++n)
        EXPECT_FALSE(FrameIsShown(FrameGetChild(m_parent, 20 + n))) << n;
}

}  // namespace
