// The drag rotator: a press and moves over its frame turn the angle, the
// wrap keeps it within a turn, and let go it coasts with a decaying speed.

#include <gtest/gtest.h>

#include "Vara/Ui/Widgets/Common/DragRotator/DragRotator.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class DragRotatorTest : public UiCtlTest {
protected:
    DragRotator* Make() {
        DragRotator* rotator = CtlInstanceCreateChild<DragRotator>(m_parent, 0x10, 9, nullptr);
        FrameSetPosSize(rotator->m_frameId, Coord2f{100, 100}, Coord2f{400, 300});
        Update();
        return rotator;
    }
};

// +40 units of mouse movement over the frame turn it by 10 degrees; 355 and
// +40 wrap to 5, or reach 365 with the wrap off.
TEST_F(DragRotatorTest, APressedPointerTurnsTheAngleAQuarterDegreeAUnit) {
    DragRotator* rotator = Make();
    EXPECT_EQ(FrameGetMouseInput(rotator->m_frameId), DRAG_ROTATOR_MOUSE_INPUT);
    Down(0, 200, 200);
    EXPECT_TRUE(rotator->IsHeld());
    for (int i = 1; i <= 4; ++i)
        MoveTo(200 + 10.0f * i, 200);
    EXPECT_FLOAT_EQ(rotator->GetAngle(), 10);
    Up(0, 240, 200);
    EXPECT_FALSE(rotator->IsHeld());

    const struct {
        uint32_t wrap;
        float expected;
    } cases[] = {{1, 5}, {0, 365}};
    for (const auto& c : cases) {
        rotator->ResetAngle();
        rotator->SetWrap(c.wrap);
        rotator->DragStep(355 * 4);
        rotator->DragStep(40);
        EXPECT_FLOAT_EQ(rotator->GetAngle(), c.expected) << c.wrap;
    }
}

// Let go, it coasts on: a tenth of the speed goes each frame at 60 frames a
// second, half at 10; held, it stays; a coast is never wrapped.
TEST_F(DragRotatorTest, LetGoItCoastsSlowerEachFrameAndNeverWrapsOnTheWay) {
    DragRotator* rotator = Make();
    rotator->DragStep(8);
    rotator->InertiaStep(1.0f / 60);
    EXPECT_FLOAT_EQ(rotator->GetTracker().velocity.x, 8 * 0.9f);
    EXPECT_FLOAT_EQ(rotator->GetAngle(), 2 + 8 * 0.9f * 0.25f);
    rotator->DragStep(8);
    rotator->InertiaStep(0.1f);
    EXPECT_FLOAT_EQ(rotator->GetTracker().velocity.x, 4);

    rotator->ResetAngle();
    rotator->DragStep(1436);  // 359 degrees
    const float start = rotator->GetAngle();
    rotator->InertiaStep(1.0f / 60);
    EXPECT_GT(rotator->GetAngle(), 360.0f) << "the coast does not wrap";

    Down(0, 200, 200);
    const float held = rotator->GetAngle();
    Step(1.0f / 60);
    EXPECT_FLOAT_EQ(rotator->GetAngle(), held) << "held, no coast";
    Up(0, 200, 200);
    for (int i = 0; i < 200; ++i)
        Step(1.0f / 60);
    const float settled = rotator->GetAngle();
    Step(1.0f / 60);
    EXPECT_FLOAT_EQ(rotator->GetAngle(), settled);
    EXPECT_GT(settled, start);
}

}  // namespace
