// The selection outline and the shared selection circle.
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Vara/AgentView/AvCollide.h"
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

// Ground that rises toward +x and falls toward +y (up is -z).
class SlopeGround final : public IAvCollide {
public:
    static float Height(float x, float y) { return -90.0f - 0.5f * x + 0.25f * y; }
    bool RayCast(const Coord3f& from, const Coord3f& to, uint32_t, AvRayHit* out) override {
        const float h = Height(from.x, from.y);
        if (h < std::fmin(from.z, to.z) || h > std::fmax(from.z, to.z))
            return false;
        out->point = {from.x, from.y, h};
        out->normal = {0, 0, -1};
        return true;
    }
};

TEST_F(AvSelectionTest, TheCircleLiesOnTheSlopeUnderItsRingALittleOverTheGround) {
    SlopeGround ground;
    AvSetCollide(&ground);
    const float at[3] = {100.0f, 40.0f, SlopeGround::Height(100.0f, 40.0f)};
    const float size = 46.0f, ring = 0.875f;
    for (const float angle : {0.0f, 0.7f, 2.5f}) {
        SCOPED_TRACE(angle);
        const Matrix43 m = CAvSelectionEffect::CircleTransform(at, size, angle);
        // Every point of the ring, whatever its turn, sits just over the
        // ground under it, and the square keeps its size across the ground.
        for (const float a : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
            const Coord3f p = MathTransformPoint(m, Coord3f{std::cos(a) * ring, std::sin(a) * ring, 0});
            EXPECT_NEAR(p.z, SlopeGround::Height(p.x, p.y) - 2.0f, 1e-3f);
            EXPECT_NEAR(std::hypot(p.x - at[0], p.y - at[1]), size * ring, 1e-3f);
        }
    }
    // Where no ground answers, the agent's height stands in: flat, a little
    // over it.
    AvSetCollide(nullptr);
    const Matrix43 flat = CAvSelectionEffect::CircleTransform(at, size, 1.0f);
    for (const Coord3f q : {Coord3f{ring, 0, 0}, Coord3f{0, -ring, 0}})
        EXPECT_NEAR(MathTransformPoint(flat, q).z, at[2] - 2.0f, 1e-4f);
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
