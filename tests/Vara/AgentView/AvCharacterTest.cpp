// The character view: what it answers of its character and the flags its
// notifications keep.
#include <cmath>

#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvUtil.h"
#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

class AvCharacterTest : public avtest::AgentViewTest {
protected:
    // Frames enough for the motion to close any gap of these tests.
    void Settle(unsigned frames = 60) {
        for (unsigned i = 0; i < frames; ++i)
            Frame();
    }
};

// The motion carries the model to its agent: a jump too fast to follow
// snaps, the facing turns over frames, the land locale sits the model 3.5
// units lower (larger z is lower), and no agent value that is not finite
// reaches the transform.
TEST_F(AvCharacterTest, TheMotionCarriesTheModelToItsAgent) {
    MakeChar(2, {}, 10, 20, 30);
    CAvCharacter* view = View(2);
    ASSERT_NE(view, nullptr);
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = 1.0f;
    Controller(2)->position[0] = 400.0f;
    Frame();
    EXPECT_LT(view->GetYaw(), 3.14159265f / 2 - 0.01f) << "the facing turns over frames";
    Settle();
    SectionPoint at;
    EXPECT_NEAR(view->GetYaw(), 3.14159265f / 2, 1e-3f);
    view->GetPosition(&at);
    EXPECT_NEAR(at.x, 400.0f, 1e-3f);
    EXPECT_NEAR(at.z, 33.5f, 1e-3f);
    view->GetAttachPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 30.0f - 132.0f);
    Controller(2)->facing[0] = NAN;
    Controller(2)->position[1] = INFINITY;
    Controller(2)->velocity[2] = NAN;
    Settle(5);
    Matrix43 transform;
    view->GetTransform(&transform, 1.0f);
    for (const auto& row : transform.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(transform.m[1][3], 20.0f, 1e-3f);
}

// The model's transform is the motion's: its first column the facing, its
// translation the motion's model position, scaled by the character.
TEST_F(AvCharacterTest, TheModelTransformIsTheMotions) {
    AvCharFacts facts;
    facts.scale = 2.0f;
    MakeChar(2, facts, 10, 20, 30);
    CAvCharacter* view = View(2);
    auto* model = static_cast<avtest::FakeModel*>(view->GetModelComponent().GetShownModel());
    ASSERT_NE(model, nullptr);
    Controller(2)->position[0] = 550.0f;
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = -1.0f;
    Settle();
    const Matrix43& m = model->transform;
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-3f);
    EXPECT_NEAR(m.m[1][0], -2.0f, 1e-3f);
    EXPECT_NEAR(m.m[2][0], 0.0f, 1e-3f);
    EXPECT_NEAR(m.m[0][3], 550.0f, 1e-3f);
    EXPECT_NEAR(m.m[1][3], 20.0f, 1e-3f);
    EXPECT_NEAR(m.m[2][3], 33.5f, 1e-3f);
    SectionPoint at;
    view->GetMotionPosition(&at);
    EXPECT_EQ(at.x, m.m[0][3]);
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
