// The finisher swirl: its velocity and direction follow its moves on the
// screen, its glow spins a quarter turn a second, and a swirl that never
// moves draws its trail unturned.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/Ui/Widgets/Common/FinisherSwirl/FinisherSwirl.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class FinisherSwirlTest : public UiCtlTest {
protected:
    Ui::FinisherSwirl* Make() {
        Ui::FinisherSwirl* swirl = CtlInstanceCreateChild<Ui::FinisherSwirl>(m_parent, 0, 8, nullptr);
        return swirl;
    }
};

// No velocity until placed and moved; moved 30 units right in 0.1 s the
// velocity is 300 and the direction points right; standing still keeps the
// last direction.
TEST_F(FinisherSwirlTest, TheVelocityAndDirectionFollowTheMoves) {
    Ui::FinisherSwirl* swirl = Make();
    FrameSetPosSize(swirl->m_frameId, Coord2f{100, 100}, Coord2f{25.6f, 25.6f});
    EXPECT_FLOAT_EQ(swirl->GetVelocity().x, 0);
    Update();  // placed: from now on it follows its moves
    Step(0.1f);
    EXPECT_FLOAT_EQ(swirl->GetVelocity().x, 0);
    EXPECT_FLOAT_EQ(swirl->GetDirection().x, 0) << "never moved: no direction";
    EXPECT_FLOAT_EQ(swirl->GetDirection().y, 0);
    // Frames are placed after the update broadcast: the move shows in the
    // next frame's step.
    FrameSetPosSize(swirl->m_frameId, Coord2f{130, 100}, Coord2f{25.6f, 25.6f});
    Update();
    Step(0.1f);
    EXPECT_NEAR(swirl->GetVelocity().x, 300, 0.01f);
    EXPECT_NEAR(swirl->GetVelocity().y, 0, 0.01f);
    EXPECT_FLOAT_EQ(swirl->GetDirection().x, 1);
    Step(0.1f);
    EXPECT_FLOAT_EQ(swirl->GetVelocity().x, 0);
    EXPECT_FLOAT_EQ(swirl->GetDirection().x, 1) << "still: the last direction stays";
}

// A quarter turn a second: after 4 s a whole turn, back near 0; the trail
// and two glows are drawn; the native size is 256 x the size scale.
TEST_F(FinisherSwirlTest, TheGlowSpinsAQuarterTurnASecond) {
    Ui::FinisherSwirl* swirl = Make();
    FrameSetPosSize(swirl->m_frameId, Coord2f{100, 100}, Coord2f{25.6f, 25.6f});
    Update();
    EXPECT_FLOAT_EQ(FrameGetNativeSize(swirl->m_frameId).x, 25.6f);
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_NEAR(swirl->GetSpin(), 6.2831853f / 4, 1e-4f);
    for (int i = 0; i < 30; ++i)
        Step(0.1f);
    const float spin = swirl->GetSpin();
    EXPECT_TRUE(std::fabs(spin) < 1e-3f || std::fabs(spin - 6.2831853f) < 1e-3f) << spin;
    Update();
    size_t trails = 0, glows = 0;
    for (const CtlArtPiece& piece : Pieces(swirl->m_frameId)) {
        trails += piece.files[0] == Ui::FINISHER_SWIRL_TRAIL_ART;
        glows += piece.files[0] == Ui::FINISHER_SWIRL_GLOW_ART;
    }
    EXPECT_EQ(trails, 1u);
    EXPECT_EQ(glows, 2u);
}

}  // namespace
