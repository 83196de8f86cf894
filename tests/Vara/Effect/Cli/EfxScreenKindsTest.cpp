// The kinds that act on the screen and the camera: the post-process effect's
// fade and sums, the shake's phases and radius, the spring's push, and the
// decal's placement through the decal service.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Decal/Decal.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"
#include "tests/Vara/Effect/Cli/EfxPlayerFake.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;

// Makes effects of the screen and camera kinds through a real context and checks what reaches the
// post-process sums, the camera shake or the decal. SetUp installs the extras on the context
// before any effect exists and gives them the fake player. A test then stores a definition with
// Def, starts effects with Make, and moves time by calling Update in seconds, while the kinds' own
// times are in milliseconds. The spring push, the post-process tween and the decal description are
// also computed by direct calls that need no running effect.
class EfxScreenKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Springs of a random direction draw numbers.
        if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        // The post-process parameters are shared by the process, not held by the context, so they
        // are reset here and again in TearDown to keep one test's override weight out of the next.
        PostProcResetParams();
        extras = EffectExtrasInstall(&context);
        extras->SetPlayer(&player);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the player before the context, so the extras
        // that were handed its address are removed here, while both still live.
        EffectExtrasRemove(&context);
        PostProcResetParams();
    }
    template <class T>
    const EffectDef* Def(uint32_t type, const T& data, uint32_t flags = 0) {
        // The copy is made in the definition table's memory because typeData is a bare pointer:
        // the caller's data may be a local or a temporary. T has to be the data type that belongs
        // to the given type, as nothing here checks the pair.
        T* kept = context.Defs().Make<T>();
        *kept = data;
        EffectDef def;
        def.type = type;
        def.flags = flags;
        def.typeData = kept;
        return context.Defs().Add(def);
    }
    CEffect* Make(const EffectDef* def, bool own, float scale = 1.0f, int32_t duration = 0) {
        return context.CreateEffect(def, duration, own ? uint32_t{EFFECT_CREATE_OWN} : 0u, 0, 0, 0, scale, 0);
    }

    CContext context;
    CFakePlayer player;
    CEffectExtras* extras = nullptr;
};

// ---- Post-process ----

TEST_F(EfxScreenKindsTest, PostProcessFadesInHoldsAndOutAndTwoReds200Give255) {
    EffectPostProcData data;
    // The stages end at 100, 300 and 400 ms. At 350 the fade-out is 50 of its 100 ms along, so the
    // tween is 1 - 50/100 = 0.5.
    data.fadeInMs = 100;
    data.holdMs = 200;
    data.fadeOutMs = 100;
    struct {
        uint32_t elapsed;
        float tween;
    } const table[] = {{0, 0.0f}, {50, 0.5f}, {100, 1.0f}, {300, 1.0f}, {350, 0.5f}, {400, 0.0f}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(CEffectPostProc::Tween(data, row.elapsed), row.tween) << row.elapsed;
    // The effects below reuse this data, so one 16 ms update shows them at full tween. With the
    // 100 ms fade-in they would be at 0.16 at most, about 32 of red each, and could not saturate.
    data.fadeInMs = 0;
    EXPECT_FLOAT_EQ(CEffectPostProc::Tween(data, 0), 1.0f) << "no fade-in: full from the first frame";

    // Two effects of red 200 at full tween saturate at 255; C adds up.
    data.colour1[0] = 200;
    data.c = 0.25f;
    const EffectDef* def = Def(EFFECT_DEF_TYPE_POST_PROC, data);
    Make(def, true);
    Make(def, true);
    context.Update(0.016f);
    // The frame's end handed the sums over; the next frame's begin clears
    // them, so read what the manager received.
    EXPECT_TRUE(extras->PostProc().Flags() & CPostProcOverrideAccum::FLAG_ACTIVE);
    EXPECT_EQ(extras->PostProc().Colour1()[0], 255);
    EXPECT_FLOAT_EQ(extras->PostProc().C(), 0.5f);
    EXPECT_FLOAT_EQ(PostProcGetOverrideWeight(), 1.0f);
}

TEST_F(EfxScreenKindsTest, AnotherCharactersPostProcessStopsAtOnceAndAddsNothing) {
    EffectPostProcData data;
    data.holdMs = 1000;
    data.colour1[1] = 90;
    Make(Def(EFFECT_DEF_TYPE_POST_PROC, data), false);
    // The first update has to leave the sums untouched; the effect itself is expected to be gone
    // after the second.
    context.Update(0.016f);
    EXPECT_EQ(extras->PostProc().Flags(), 0u);
    context.Update(0.016f);
    EXPECT_EQ(context.GetEffectCount(), 0u);
    // The own effect, once its time is over, ends the overrides over a
    // quarter second.
    CEffect* own = Make(Def(EFFECT_DEF_TYPE_POST_PROC, data), true);
    // Half a second is still inside the 1000 ms hold, so the effect is contributing when it is
    // stopped below.
    context.Update(0.5f);
    EXPECT_FLOAT_EQ(PostProcGetOverrideWeight(), 1.0f);
    context.StopEffect(own, false);
    context.Update(0.016f);
    EXPECT_FALSE(extras->PostProc().Flags() & CPostProcOverrideAccum::FLAG_ACTIVE);
    // The override weight fades on the post-process side, so the test moves that clock itself: one
    // step of the whole quarter second takes it from 1 to 0.
    PostProcUpdateParams(0.25f);
    EXPECT_EQ(PostProcGetOverrideWeight(), 0.0f);
}

// ---- Shake ----

EffectShakeData ShakeData() {
    // Counted from the start, the delay ends at 100 ms, the rise to level A at 200, the change to
    // level B at 400, the sustain at 700 and the fade at 800. The tests below pick their frame
    // times from these borders.
    EffectShakeData data;
    data.radius = 100;
    data.levelA = 4;
    data.levelB = 2;
    data.delayMs = 100;
    data.riseMs = 100;
    data.changeMs = 200;
    data.sustainMs = 300;
    data.fadeOutMs = 100;
    return data;
}

Matrix43 At(float x, float y, float z) {
    Matrix43 m;
    m.SetIdentity();
    // The translation is the fourth column, one element in each row; the rest stays the identity.
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

TEST_F(EfxScreenKindsTest, OneLongFrameCarriesAShakeIntoTheChangePhase) {
    auto* shake = static_cast<CEffectShake*>(Make(Def(EFFECT_DEF_TYPE_SHAKE, ShakeData()), true));
    ASSERT_NE(shake, nullptr);
    shake->SetTransform(At(10, 0, 0), 0);
    context.Update(0.25f);  // 250 ms: past delay (100) and rise (100)
    EXPECT_EQ(shake->GetPhase(), CEffectShake::PHASE_CHANGE);
    EXPECT_FLOAT_EQ(shake->GetLevel(), 4.0f) << "level A";
    EXPECT_FLOAT_EQ(shake->GetTargetLevel(), 2.0f) << "towards B";
    // 250 - 100 - 100 leaves 50 ms, which is carried into the new phase and not dropped. The level
    // still reads 4, where the change starts from.
    EXPECT_EQ(shake->GetClock(), 50u);
    EXPECT_FLOAT_EQ(context.GetCameraShake(), 4.0f) << "in the radius: the level goes to the camera";
    // The phases run out: sustain, the stop at its end, the fade to 0.
    context.Update(0.2f);
    EXPECT_EQ(shake->GetPhase(), CEffectShake::PHASE_SUSTAIN);
    context.Update(0.3f);
    EXPECT_EQ(shake->GetPhase(), CEffectShake::PHASE_FADE_OUT);
    EXPECT_TRUE(shake->IsStopping());
    // The bound makes a shake that never ends fail the count below instead of hanging the test;
    // ten steps give 500 ms for a 100 ms fade.
    for (int i = 0; i < 10 && context.GetEffectCount(); ++i)
        context.Update(0.05f);
    EXPECT_EQ(context.GetEffectCount(), 0u);
}

TEST_F(EfxScreenKindsTest, OnTheRadiusNoShakeButASpringAndOtherCharactersShakesStayOut) {
    // A phase of no time jumps to its level (no division by the zero time).
    EffectShakeData data = ShakeData();
    data.delayMs = data.riseMs = 0;
    CEffect* onRadius = Make(Def(EFFECT_DEF_TYPE_SHAKE, data), true);
    onRadius->SetTransform(At(100, 0, 0), 0);
    context.Update(0.016f);
    EXPECT_EQ(context.GetCameraShake(), 0.0f) << "exactly on the radius: outside";
    // The camera reads 0 outside the radius whatever the level is, so the level is checked by
    // itself for an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(static_cast<CEffectShake*>(onRadius)->GetLevel()));
    context.StopEffect(onRadius, true);

    CEffect* other = Make(Def(EFFECT_DEF_TYPE_SHAKE, ShakeData()), false);
    // At distance 0 the radius cannot be what keeps this shake out, which leaves its not being the
    // player's own.
    other->SetTransform(At(0, 0, 0), 0);
    context.Update(0.3f);
    EXPECT_EQ(context.GetCameraShake(), 0.0f) << "another character's, without flag 0";
    context.StopEffect(other, false);
    context.Update(0.016f);
    EXPECT_EQ(context.GetEffectCount(), 0u) << "ends at once when stopped";

    // The delay and rise are restored so that this case differs from the last by the flag alone:
    // 300 ms is halfway through the change both times.
    data = ShakeData();
    data.flags = EFFECT_SHAKE_FLAG_EVERYONE;
    Make(Def(EFFECT_DEF_TYPE_SHAKE, data), false)->SetTransform(At(0, 0, 0), 0);
    context.Update(0.3f);
    EXPECT_GT(context.GetCameraShake(), 0.0f) << "flag 0: every character's shakes";

    EffectSpringData spring;
    spring.radius = 100;
    spring.magnitude = 10;
    // The direction is normalised: (3, 4) has length 5, giving (0.6, 0.8), and the magnitude is
    // not scaled by that length.
    spring.direction[0] = 3;
    spring.direction[1] = 4;
    EffectSpringPush push;
    // The distance is passed squared. The border itself counts as inside here, unlike the shake's.
    ASSERT_TRUE(EffectSpringCompute(spring, 100.0f * 100.0f, &push)) << "the spring reaches the radius";
    EXPECT_FLOAT_EQ(push.direction[0], 0.6f);
    EXPECT_FLOAT_EQ(push.direction[1], 0.8f);
    EXPECT_FLOAT_EQ(push.magnitude, 10.0f);
    EXPECT_FALSE(EffectSpringCompute(spring, 100.0f * 100.0f + 1.0f, &push));
}

TEST_F(EfxScreenKindsTest, SpringDirectionsFalloffAndRandomSigns) {
    EffectSpringData spring;
    spring.radius = 10;
    spring.magnitude = 8;
    EffectSpringPush push;
    ASSERT_TRUE(EffectSpringCompute(spring, 0, &push));
    EXPECT_EQ(push.direction[0], 0.0f) << "a zero direction pushes along (0, 0)";
    EXPECT_EQ(push.direction[1], 0.0f);
    spring.flags = EFFECT_SPRING_FLAG_FALLOFF;
    spring.direction[0] = 1;
    // 25 is the squared distance, so the falloff is 1 - 25/100 = 0.75 and the push 6. A falloff
    // linear in the distance would give 1 - 5/10 and a push of 4.
    ASSERT_TRUE(EffectSpringCompute(spring, 25, &push));
    EXPECT_FLOAT_EQ(push.magnitude, 8.0f * 0.75f);
    spring.flags = EFFECT_SPRING_FLAG_RANDOM;
    // The drawn direction differs from call to call, so what is checked is that it keeps unit
    // length.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(EffectSpringCompute(spring, 0, &push));
        EXPECT_NEAR(push.direction[0] * push.direction[0] + push.direction[1] * push.direction[1], 1.0f, 1e-5f);
    }
}

// ---- Decal ----

TEST_F(EfxScreenKindsTest, DecalTimeScaleBelowOneIsOneAndItWaitsForAPlacement) {
    EffectDecalData data;
    data.delayMs = 100;
    data.lifetimeMs = 4000;
    const EffectDef* def = Def(EFFECT_DEF_TYPE_DECAL, data);
    struct {
        float scale, used;
    } const scales[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {2.0f, 2.0f}};
    // The time scale shortens the lifetime, as the description test below shows, so zero or a
    // negative scale would give no usable lifetime; both fall back to 1.
    for (const auto& s : scales) {
        auto* decal = static_cast<CEffectDecal*>(Make(def, true, s.scale));
        EXPECT_EQ(decal->GetTimeScale(), s.used) << s.scale;
        context.StopEffect(decal, true);
    }
    // Lets the context drop the three stopped decals, so that the count of 1 below is the new one
    // alone.
    context.Update(0.016f);

    auto* decal = static_cast<CEffectDecal*>(Make(def, true));
    context.Update(0.2f);
    EXPECT_EQ(context.GetEffectCount(), 1u) << "its delay passed, but it has nowhere to go";
    EXPECT_FALSE(decal->IsStopping());
    decal->SetTransform(At(5, 6, 7), 0);
    context.Update(0.016f);
    EXPECT_TRUE(decal->IsStopping()) << "placed on the first update after SetTransform";
    // One destroyed unplaced (the context cleared) goes quietly.
    Make(def, true);
    context.Clear();
    EXPECT_EQ(context.GetEffectCount(), 0u);
}

TEST_F(EfxScreenKindsTest, DecalDescriptionFromTheRecordAndTheTransform) {
    EffectDecalData data;
    data.textureCount = 0;  // no textures: an empty list still places
    data.halfExtents[0] = 30;
    data.halfExtents[1] = 40;
    data.halfExtents[2] = 50;
    data.material = 7;
    data.projection[3] = 0.5f;
    data.lifetimeMs = 3000;
    EffectDef def;
    def.flags = EFFECT_DEF_FLAG_BUDGET;
    DecalArgs args;
    uint32_t token = 0;
    float value[4];
    // Describe works from its arguments alone, so the definition can be a local that was never
    // added to the table.
    CEffectDecal::Describe(data, def, At(1, 2, 3), 2.0f, &args, &token, value);
    EXPECT_EQ(args.position.x, 1.0f);
    EXPECT_EQ(args.position.z, 3.0f);
    EXPECT_EQ(args.halfSize.y, 40.0f);
    EXPECT_EQ(args.materialKey, 7);
    EXPECT_FLOAT_EQ(args.lifetime, 1.5f) << "3000 ms at twice the speed";
    // The budget flag of the definition arrives as an extra bit on top of the flags a decal has
    // anyway.
    EXPECT_EQ(args.flags, EFFECT_DECAL_FLAGS | EFFECT_DECAL_FLAG_DEF_5);
    EXPECT_EQ(args.textureCount, 0u);
    ASSERT_EQ(args.shaderCount, 1u);
    EXPECT_EQ(args.shaderValues[0][2], 1.0f);
    EXPECT_EQ(args.shaderValues[0][3], 0.5f);
}

}  // namespace
