// The character view: what it answers of its character and the flags its
// notifications keep.
#include <cmath>

#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvUtil.h"
#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

class AvCharacterTest : public avtest::AgentViewTest {};

TEST_F(AvCharacterTest, YawAndPositionFollowTheAgent) {
    MakeChar(2, {}, 10, 20, 30);
    CAvCharacter* view = View(2);
    ASSERT_NE(view, nullptr);
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = 1.0f;
    Controller(2)->position[0] = 40.0f;
    Frame();
    EXPECT_FLOAT_EQ(view->GetYaw(), 3.14159265f / 2);
    SectionPoint at;
    view->GetPosition(&at);
    EXPECT_EQ(at.x, 40.0f);
    EXPECT_EQ(at.z, 30.0f);
    view->GetAttachPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 30.0f - 132.0f);
    Controller(2)->facing[0] = 1.0f;
    Controller(2)->facing[1] = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(view->GetYaw(), 0.0f);
    // A facing that is no unit vector and a position that is not finite
    // never reach the transform.
    Controller(2)->facing[0] = NAN;
    Controller(2)->position[1] = INFINITY;
    Controller(2)->velocity[2] = NAN;
    Frame();
    Matrix43 transform;
    view->GetTransform(&transform, 1.0f);
    for (const auto& row : transform.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(transform.m[1][3], 20.0f);
    EXPECT_FLOAT_EQ(view->GetYaw(), 0.0f);
}

// The model's transform is kept while the character stands and rebuilt the
// frame it moves or turns: each frame it is the one its place and facing give.
TEST_F(AvCharacterTest, TheModelTransformFollowsMovesAndTurns) {
    MakeChar(2, {}, 10, 20, 30);
    CAvCharacter* view = View(2);
    auto* model = static_cast<avtest::FakeModel*>(view->GetModelComponent().GetShownModel());
    ASSERT_NE(model, nullptr);
    auto expectPlace = [&](const char* step) {
        const float* f = Controller(2)->facing;
        const float* p = Controller(2)->position;
        Matrix43 expected;
        AvUtilMatrixFromForward(&expected, {p[0], p[1], p[2]}, {f[0], f[1], f[2]});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(model->transform.m[r][c], expected.m[r][c]) << step << " " << r << "," << c;
    };
    Frame();
    expectPlace("first frame");
    Frame();
    expectPlace("standing");
    Controller(2)->position[0] = 55.0f;
    Frame();
    expectPlace("moved");
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = -1.0f;
    Frame();
    expectPlace("turned");
    // A turn to a facing that differs only in the sign of a zero.
    Controller(2)->facing[0] = -0.0f;
    Frame();
    expectPlace("signed zero");
}

TEST_F(AvCharacterTest, OnlyTypeTwoAndThreeStunsMarkTheView) {
    MakeChar(2);
    CAvCharacter* view = View(2);
    for (uint32_t type : {1u, 2u, 3u, 4u}) {
        view->OnStun(type);
        EXPECT_EQ((view->GetCharFlags() & AVCHAR_FLAG_STUNNED) != 0, type == 2 || type == 3) << type;
        view->OnStunEnd(type);
        EXPECT_EQ(view->GetCharFlags() & AVCHAR_FLAG_STUNNED, 0u) << type;
    }
    view->OnPresentationFlag(false);
    EXPECT_TRUE(view->GetCharFlags() & AVCHAR_FLAG_PRESENTATION_OFF);
    view->OnPresentationFlag(true);
    EXPECT_FALSE(view->GetCharFlags() & AVCHAR_FLAG_PRESENTATION_OFF);
}

TEST_F(AvCharacterTest, TheStandInNamesTheStateFromTheAgentsMovement) {
    MakeChar(2);
    CAvCharacter* view = View(2);
    Frame();
    EXPECT_EQ(std::u16string(view->GetAnimator()->GetStateName()), u"Ground Idle");
    EXPECT_EQ(view->GetAnimator()->GetAnimationTokens(nullptr, 0), 0u);
}

TEST_F(AvCharacterTest, AChangedControlledCharacterTakesTheFocus) {
    MakeChar(2);
    MakeChar(3);
    context->OnControlledCharacterChanged(AvCharSourceOf(AgentGet(3)));
    EXPECT_EQ(context->GetFocusView(), View(3));
    EXPECT_EQ(context->GetControlledCharacterView(), View(3));
    context->OnControlledCharacterChanged(nullptr);
    EXPECT_EQ(context->GetControlledCharacterView(), nullptr);
    EXPECT_EQ(context->GetFocusView(), View(3));
}

}  // namespace
