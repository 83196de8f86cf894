// The selection outline and the shared selection circle.
#include <cmath>

#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

class AvSelectionTest : public avtest::AgentViewTest {
protected:
    AvSelectionSubject Subject(avtest::FakeModel* model, uint32_t id, uint32_t bits = 0, uint32_t colorClass = 0) {
        m_models[0] = model;
        AvSelectionSubject subject;
        subject.agentId = id;
        subject.isCharacter = true;
        subject.highlightBits = bits;
        subject.colorClass = colorClass;
        subject.radius = 36;
        subject.models = m_models;
        subject.modelCount = 1;
        return subject;
    }
    IAvModel* m_models[1] = {};
};

TEST_F(AvSelectionTest, AHoveredAgentIsOutlinedSeeThroughUntilItIsTargeted) {
    hooks.outlines = true;
    avtest::FakeModel model(u"m", 0, true);
    CAvSelectionEffect effect;
    hooks.hovered = 7;
    effect.Update(Subject(&model, 7));
    EXPECT_FLOAT_EQ(effect.GetLastOutline().a, AV_OUTLINE_HOVER);
    EXPECT_TRUE(effect.IsSeeThrough());
    EXPECT_EQ(model.renderFlags, AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);

    hooks.selected = 7;
    effect.Update(Subject(&model, 7));
    EXPECT_EQ(effect.GetLastOutline().a, 0.0f);
    EXPECT_EQ(model.renderFlags, 0u);

    // A class-7 target gets the brightened interior, drawn normally when
    // highlighted.
    effect.Update(Subject(&model, 7, 0x4, 7));
    EXPECT_FLOAT_EQ(effect.GetLastInterior().r, 1.55f);
    EXPECT_FLOAT_EQ(effect.GetLastOutline().r, 0.76f);
    EXPECT_FALSE(effect.IsSeeThrough());
    EXPECT_EQ(model.renderFlags, AV_RENDER_FLAG_OUTLINE);

    // Neither hovered nor targeted: the flags go in the next update.
    hooks.hovered = hooks.selected = 0;
    effect.Update(Subject(&model, 7));
    EXPECT_EQ(model.renderFlags, 0u);
    EXPECT_FALSE(effect.IsApplied());

    // The interaction agent: 0.559, or 0.378 when highlighted.
    hooks.interaction = 7;
    effect.Update(Subject(&model, 7));
    EXPECT_FLOAT_EQ(effect.GetLastOutline().a, AV_OUTLINE_INTERACTION);
    effect.Update(Subject(&model, 7, 0x1));
    EXPECT_FLOAT_EQ(effect.GetLastOutline().a, AV_OUTLINE_HOVER);
}

TEST_F(AvSelectionTest, TheCircleTurnsOncePerEightSecondsPerThirtySixUnitsOfRadius) {
    const float twoPi = 6.28318530718f;
    EXPECT_NEAR(CAvSelectionEffect::CircleAngle(8.0f, 36.0f), twoPi, 1e-4);
    EXPECT_NEAR(CAvSelectionEffect::CircleAngle(16.0f, 72.0f), twoPi, 1e-4);
    EXPECT_NEAR(CAvSelectionEffect::CircleAngle(8.0f, 72.0f), twoPi / 2, 1e-4);

    // Shown only under a character that carries the focus.
    MakeChar(3);
    CAvSelectionEffect::AdvanceCircle(0.04f);
    auto* circle = static_cast<avtest::FakeModel*>(CAvSelectionEffect::GetCircleModel());
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->hidden);
    hooks.selected = 3;
    CAvSelectionEffect::AdvanceCircle(0.04f);
    EXPECT_FALSE(circle->hidden);
    EXPECT_TRUE(CAvSelectionEffect::IsCircleAgent(3));
}

TEST_F(AvSelectionTest, TheLastViewFreesTheCircleAndTheNextMakesItAgain) {
    MakeChar(1);
    MakeChar(2);
    auto* circle = static_cast<avtest::FakeModel*>(CAvSelectionEffect::GetCircleModel());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(maker.quads, 1);
    world->DestroyAgentById(1);
    EXPECT_EQ(circle->refs, 1);
    world->DestroyAgentById(2);
    EXPECT_EQ(circle->refs, 0);
    EXPECT_EQ(CAvSelectionEffect::GetCircleModel(), nullptr);
    MakeChar(4);
    EXPECT_NE(CAvSelectionEffect::GetCircleModel(), nullptr);
    EXPECT_EQ(maker.quads, 2);
}

}  // namespace
