// The advanced movement proxy over a settings record and modifiers of the
// test's own: fixed 16 ms steps, the opposite components, the defaults that
// return when the last modifier goes, turning toward a desired facing, and
// records that come and go with their owners.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/Move/MvProxy.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace Movement;

class CProxyContent final : public IMovementContent {
public:
    CProxyContent() {
        settings.id = 7;
        const struct {
            unsigned offset;
            float value;
        } fields[] = {{32, 500},  {36, 0},    {40, 300},  {44, 0},    {48, 1000}, {52, 2000}, {56, 0},
                      {60, 200},  {64, 0},    {68, 1000}, {72, 2000}, {76, 0},    {80, 250},  {84, 0},
                      {88, 1000}, {92, 2000}, {96, 0},    {100, 20000}, {104, 20000}, {108, 0}, {112, 300},
                      {116, 600}, {120, 0},   {124, 720}, {128, 1440}, {136, 10}, {144, 10}, {152, 10},
                      {156, 5},   {160, 0},   {164, 10},  {184, 0},   {188, 5000}, {192, 0}};
        for (const auto& field : fields)
            settings.SetF(field.offset, field.value);
        settings.SetI(168, 0);
        settings.SetI(172, 7);
        settings.SetI(176, 10);
    }
    const MovementSettingsDef* FindMovementSettings(uint32_t id) override { return id == 7 ? &settings : nullptr; }
    const MovementModifierDef* FindMovementModifier(uint32_t id) override {
        for (const MovementModifierDef* def : modifiers)
            if (def->id == id)
                return def;
        return nullptr;
    }
    MovementSettingsDef settings;
    std::vector<const MovementModifierDef*> modifiers;
};

class CProxyAgent final : public IProxyAgent {
public:
    float facing[3] = {1, 0, 0};
    float desired[3] = {0, 0, 0};
    uint32_t input = 0;
    unsigned steps = 0, frames = 0;
    uint32_t value33 = 0;
    float speed = 0;
    void GetFacing(float out[3]) const override { std::copy_n(facing, 3, out); }
    uint32_t GetMovementInput() const override { return input; }
    void GetDesiredDirection(float out[3]) const override { std::copy_n(desired, 3, out); }
    float GetTurnFactor() const override { return 0; }
    void OnStepValue(float) override { ++steps; }
    // The agent takes the facing the proxy hands it.
    void OnFrame(const float*, const float* f, float animationSpeed, uint32_t v33) override {
        std::copy_n(f, 3, facing);
        ++frames;
        speed = animationSpeed;
        value33 = v33;
    }
};

constexpr uint32_t BIT_FORWARD = 0x2, BIT_BACKWARD = 0x4;

class MvProxyTest : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
    CProxyContent m_content;
    CAdvancedMovementProxy m_proxy{&m_content};
    CProxyAgent m_agent;
};

TEST_F(MvProxyTest, StepsAre16MsAndEveryOwnerKeepsItsOwnRemainder) {
    ASSERT_TRUE(m_proxy.SetMovementSettings(1, 7));
    m_proxy.AdvanceProxy(1, &m_agent, 40);
    EXPECT_EQ(m_agent.steps, 2u);
    EXPECT_EQ(m_proxy.GetPendingMs(1), 8u);
    m_proxy.AdvanceProxy(1, &m_agent, 8);
    EXPECT_EQ(m_agent.steps, 2u);  // 16 is not past a step
    m_proxy.AdvanceProxy(1, &m_agent, 1);
    EXPECT_EQ(m_agent.steps, 3u);
    EXPECT_EQ(m_agent.frames, 3u);
    EXPECT_EQ(m_agent.value33, 7u);

    // A second owner advanced in the same frames runs its own steps.
    ASSERT_TRUE(m_proxy.SetMovementSettings(2, 7));
    CProxyAgent other;
    for (int frame = 0; frame < 5; ++frame) {
        m_proxy.AdvanceProxy(1, &m_agent, 20);
        m_proxy.AdvanceProxy(2, &other, 20);
    }
    EXPECT_EQ(other.steps, 6u);
    EXPECT_EQ(m_proxy.GetPendingMs(2), 4u);
}

TEST_F(MvProxyTest, AHeldDirectionAcceleratesAndOppositeKeysCancel) {
    ASSERT_TRUE(m_proxy.SetMovementSettings(1, 7));
    m_agent.input = BIT_FORWARD;
    m_proxy.AdvanceProxy(1, &m_agent, 17);
    // One step of 1000 per second squared.
    EXPECT_NEAR(m_proxy.GetVelocity(1)[0], 16, 1e-3);
    EXPECT_NEAR(m_proxy.GetParameter(1, 3), 16, 1e-3);
    EXPECT_NEAR(m_proxy.GetParameter(1, 15), 1000, 1e-2);
    for (int i = 0; i < 100; ++i)
        m_proxy.AdvanceProxy(1, &m_agent, 16);
    // Held long, the speed stops at the forward maximum.
    EXPECT_NEAR(m_proxy.GetVelocity(1)[0], 300, 1e-3);
    EXPECT_NEAR(m_agent.speed, 300, 1e-3);

    ASSERT_TRUE(m_proxy.SetMovementSettings(2, 7));
    CProxyAgent both;
    both.input = BIT_FORWARD | BIT_BACKWARD;
    m_proxy.AdvanceProxy(2, &both, 100);
    EXPECT_EQ(m_proxy.GetParameter(2, 3), 0);
    EXPECT_EQ(m_proxy.GetParameter(2, 6), 0);
    EXPECT_EQ(m_proxy.GetVelocity(2)[0], 0);
}

TEST_F(MvProxyTest, RemovingTheOnlyModifierOfAParameterRestoresTheSettingsValue) {
    // A flat blend curve: the maximum forward speed goes to the bottom of
    // its range (0), and a constant halves the maximum speed.
    static const ModifierCurveDef blend[] = {{CURVE_LINEAR, 0, 5, 0, 1, 0, 0, 0, 0, 1}};
    static const ModifierConstantDef constants[] = {{2, 0.5f}};
    static const MovementModifierDef slow = {30, 3, blend, 1, nullptr, 0, constants, 1};
    m_content.modifiers.push_back(&slow);
    ASSERT_TRUE(m_proxy.SetMovementSettings(1, 7));
    ASSERT_TRUE(m_proxy.AddMovementModifier(1, 30));
    m_proxy.AdvanceProxy(1, &m_agent, 17);
    m_proxy.AdvanceProxy(1, &m_agent, 16);
    EXPECT_EQ(m_proxy.GetParameter(1, 5), 0);
    EXPECT_EQ(m_proxy.GetParameter(1, 2), 250);
    TArray<const MovementModifierDef*> mods;
    m_proxy.GetMovementModifiers(1, &mods);
    ASSERT_EQ(mods.Count(), 1u);
    EXPECT_EQ(mods[0], &slow);
    // Adding it again replaces the instance rather than doubling it.
    ASSERT_TRUE(m_proxy.AddMovementModifier(1, 30));
    m_proxy.RemoveMovementModifier(1, 30);
    EXPECT_EQ(m_proxy.GetParameter(1, 5), 300);
    m_proxy.AdvanceProxy(1, &m_agent, 16);
    EXPECT_EQ(m_proxy.GetParameter(1, 5), 300);
    EXPECT_EQ(m_proxy.GetParameter(1, 2), 500);
}

TEST_F(MvProxyTest, ADesiredFacingADegreeAwaySnapsInOneStep) {
    ASSERT_TRUE(m_proxy.SetMovementSettings(1, 7));
    const float a = 1.0f * 3.14159265f / 180.0f;
    const float desired[2] = {std::cos(a), std::sin(a)};
    m_proxy.SetDesiredFacing(1, desired);
    // A turn acceleration of 20,000 per second reaches the 300 degrees per
    // second the settings allow within the step.
    m_proxy.AdvanceProxy(1, &m_agent, 17);
    EXPECT_NEAR(m_proxy.GetFacingVector(1)[0], desired[0], 1e-6);
    EXPECT_NEAR(m_proxy.GetFacingVector(1)[1], desired[1], 1e-6);
    EXPECT_EQ(m_proxy.GetTurnSpeed(1), 0);
    // Ninety degrees away takes several steps at no more than 300 a second.
    const float left[2] = {0, 1};
    m_proxy.SetDesiredFacing(1, left);
    m_proxy.AdvanceProxy(1, &m_agent, 17);
    EXPECT_NEAR(m_proxy.GetTurnSpeed(1), 300, 1e-3);
    for (int i = 0; i < 30; ++i)
        m_proxy.AdvanceProxy(1, &m_agent, 16);
    EXPECT_NEAR(m_proxy.GetFacingVector(1)[1], 1, 1e-6);
}

TEST_F(MvProxyTest, RecordsComeAndGoWithTheirOwnersAndBadContentIsRefused) {
    static const ModifierCurveDef badCurve[] = {{9, 0, 5, 0, 1, 0, 0, 0, 0, 1}};
    static const ModifierConstantDef constants[] = {{3, 2}};
    static const MovementModifierDef bad = {31, 4, badCurve, 1, nullptr, 0, nullptr, 0};
    static const MovementModifierDef fast = {32, 5, nullptr, 0, nullptr, 0, constants, 1};
    m_content.modifiers = {&bad, &fast};
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(m_proxy.SetMovementSettings(1, 8));
    EXPECT_FALSE(m_proxy.AddMovementModifier(1, 31));
    EXPECT_FALSE(m_proxy.AddMovementModifier(1, 99));
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
    EXPECT_FALSE(m_proxy.HasRecord(1));

    // A modifier alone makes a record without settings; the settings and
    // then the modifier leaving free it.
    ASSERT_TRUE(m_proxy.AddMovementModifier(1, 32));
    EXPECT_TRUE(m_proxy.HasRecord(1));
    EXPECT_FALSE(m_proxy.HasMovementSettings(1));
    ASSERT_TRUE(m_proxy.SetMovementSettings(1, 7));
    EXPECT_EQ(m_proxy.GetMovementSettings(1), &m_content.settings);
    m_proxy.ClearMovementSettings(1, &m_agent);
    EXPECT_TRUE(m_proxy.HasRecord(1));
    m_proxy.RemoveMovementModifier(1, 32);
    EXPECT_FALSE(m_proxy.HasRecord(1));
    EXPECT_EQ(m_proxy.GetParameter(1, 3), 0);

    // Forty owners take two pages; removing them all frees every record.
    for (uint32_t owner = 100; owner < 140; ++owner) {
        ASSERT_TRUE(m_proxy.SetMovementSettings(owner, 7));
        ASSERT_TRUE(m_proxy.AddMovementModifier(owner, 32));
    }
    for (uint32_t owner = 100; owner < 140; ++owner)
        m_proxy.RemoveOwner(owner);
    for (uint32_t owner = 100; owner < 140; ++owner)
        EXPECT_FALSE(m_proxy.HasRecord(owner));
    ASSERT_TRUE(m_proxy.SetMovementSettings(5, 7));
    EXPECT_EQ(m_proxy.GetParameterMax(5, 5), 300);
    EXPECT_EQ(m_proxy.GetParameterMin(5, 16), 0);
}

}  // namespace
