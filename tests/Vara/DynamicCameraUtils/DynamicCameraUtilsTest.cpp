// Dynamic camera curves, the spring and the behaviours.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/DynamicCamera/DCCameraManager.h"
#include "Vara/DynamicCameraUtils/DynamicCameraUtils.h"
#include "tests/Vara/DynamicCamera/DCTestSupport.h"

namespace {

using dctest::CSubject;

// The range is 0 to 100 and the window covers all of it, so x = 50 is the fraction 0.5. A base of
// 1 is added to each curve.
TEST(DCCurveTest, EveryCurveTypeInsideItsWindow) {
    struct Case {
        uint32_t type;
        float amplitude, shape, x, expected;
    } cases[] = {
        {0, 2, 0, 50, 1 + 0.5f * 2},
        {1, 2, 1, 50, 1 + 2 / (1 + std::exp(0.0f))},
        {2, 2, 1, 50, 1 + 0.5f},
        {2, 2, 1, 0, 1.5f + -3.4028235e38f / 12 * 2},
        {3, 2, 2, 50, 1 + 0.25f * 2},
        {4, 0.25f, 2, 50, 1 + 0.5f + std::sin(0.5f * 0.25f * 6.2831855f)},
        {5, 3, 1, 50, 1 + 3},
    };
    for (const Case& c : cases) {
        // The two values after the type are the window as fractions of the range, followed by
        // amplitude and shape. The last two are the base added to the result and the weight.
        const DCCurve curve = {0, c.type, 0, 1, c.amplitude, c.shape, 0, 1, 1};
        float out = 0;
        ASSERT_TRUE(curve.Evaluate(c.x, 0, 100, &out)) << c.type;
        EXPECT_FLOAT_EQ(out, c.expected) << c.type << " at " << c.x;
    }
    // The window runs from 0.2 to 0.6, so fractions of 0.1 and 0.7 miss it on either side.
    // Evaluate then returns false, and callers must not use the output.
    const DCCurve linear = {0, 0, 0.2f, 0.6f, 1, 0, 0, 0, 1};
    float out = 0;
    EXPECT_FALSE(linear.Evaluate(10, 0, 100, &out));      // below the window
    EXPECT_FALSE(linear.Evaluate(70, 0, 100, &out));      // above it
    EXPECT_FALSE(linear.Evaluate(5, 5, 5.00005f, &out));  // no span
    const DCCurve unknown = {0, 9, 0, 1, 1, 1, 0, 0, 1};
    EXPECT_FALSE(unknown.Evaluate(50, 0, 100, &out));
}

// A spring acts only in the states of its list (no state at all, index -1,
// is in no list); an empty list acts in every state.
TEST(DCSpringTest, TheStateListNamesTheStatesASpringActsIn) {
    TArray<int> states;
    states.Add(0);
    states.Add(2);
    const DCSpringModifier listed(1, 1, 0, states);
    const DCSpringModifier everywhere(1, 1, 0, TArray<int>());
    EXPECT_FALSE(listed.AppliesToAllStates());
    EXPECT_TRUE(everywhere.AppliesToAllStates());
    const struct {
        int state;
        bool listedActs;
    } cases[] = {{0, true}, {1, false}, {2, true}, {-1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(listed.AppliesToState(c.state), c.listedActs) << c.state;
        // An empty list answers false for every single state. A caller therefore has to ask
        // AppliesToAllStates as well, or a spring without a list would never act.
        EXPECT_FALSE(everywhere.AppliesToState(c.state)) << c.state;
    }
}

// The spring is advanced in steps of 1 ms. 0.0004 s holds no whole step but still counts as one,
// so it gives the same position and velocity as 0.001 s.
TEST(DCSpringTest, WholeMillisecondStepsAtLeastOne) {
    float v1 = 0;
    const float once = DCSpringStep(0.0004f, 0, 1, &v1, 100, 20);
    float v2 = 0;
    EXPECT_FLOAT_EQ(DCSpringStep(0.001f, 0, 1, &v2, 100, 20), once);
    EXPECT_FLOAT_EQ(v1, v2);
    EXPECT_GT(once, 0);
    // 16.7 ms is sixteen single steps; the remainder is dropped.
    float v3 = 0, x = 0;
    for (int i = 0; i < 16; ++i)
        x = DCSpringStep(0.001f, x, 1, &v3, 100, 20);
    float v4 = 0;
    EXPECT_FLOAT_EQ(DCSpringStep(0.0167f, 0, 1, &v4, 100, 20), x);
}

// Drives behaviours by hand on bare camera data, with no manager or camera between, so each check
// sees the effect of a single call.
class DCBehaviorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const float limits[2] = {1.3962634f, -1.3962634f};
        m_data.Init({0, 0, 0}, {0, 0, 0, 1}, limits, 300, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, dctest::Parameters(), 0);
    }
    CSubject m_subject;
    DCCameraData m_data;
};

TEST_F(DCBehaviorTest, ZoomStepsMoveTheDistanceByAShareOfItsRange) {
    DCZoomBehavior zoom(0.1f);
    m_subject.zoom = 2;
    zoom.Update(16, &m_subject, &m_data);
    const DCCameraParameter& distance = m_data.GetParameters()[CAMERA_PARAMETER_DISTANCE];
    ASSERT_EQ(distance.Contributions().Count(), 1u);
    // Two steps of 0.1 each take a share of the range of 500: 2 * 0.1 * (600 - 100) = 100.
    // Positive steps bring the camera closer.
    EXPECT_FLOAT_EQ(distance.Contributions()[0].value, 300 - 100);
    EXPECT_FLOAT_EQ(m_data.GetBaseDistance(), 200);
}

// Activation pins the bounds to the range in force, 30 to 40, so the 60 asked for ends at 40.
// Deactivation goes back to the range given at InitRange, 25 to 70 with 50, and not to the one
// found on activation.
TEST_F(DCBehaviorTest, ParameterRangePinsToTheCurrentRangeAndRestoresTheInitialOne) {
    DCCameraParameter& fov = m_data.GetParameters()[CAMERA_PARAMETER_FOV];
    fov.SetDefaultMin(30);
    fov.SetDefaultMax(40);
    fov.SetValue(35, 0);  // current range is the default range now
    DCParameterRangeBehavior range(CAMERA_PARAMETER_FOV, -2, -3, 60);
    range.OnActivate(&m_data, &m_subject);
    EXPECT_FLOAT_EQ(fov.DefaultMin(), 30);
    EXPECT_FLOAT_EQ(fov.DefaultMax(), 40);
    range.Update(16, &m_subject, &m_data);
    EXPECT_FLOAT_EQ(fov.DefaultValue(), 40);  // clamped to the pinned range
    range.OnDeactivate(&m_data, &m_subject);
    EXPECT_FLOAT_EQ(fov.DefaultMin(), 25);
    EXPECT_FLOAT_EQ(fov.DefaultMax(), 70);
    EXPECT_FLOAT_EQ(fov.DefaultValue(), 50);
}

// An arc of 90 degrees allows 45 to each side. An arc of 0 sets no limit: ten turns of 0.5 make 5
// radians, which wraps to about 73 degrees on the other side and so passes the check for more than
// 60.
TEST_F(DCBehaviorTest, FreeLookStaysWithinHalfItsArcOfTheFacing) {
    for (const float arcDegrees : {0.0f, 90.0f}) {
        // Resets only the camera data for the second arc. The subject keeps its counters, which is
        // why the begin count is 1 in the first round and 2 in the second.
        SetUp();
        // The pitch limits are angles from the vertical: 90 - 80 = 10 degrees and 90 + 80 = 170
        // degrees.
        DCFreeLookBehavior look(false, arcDegrees * DC_DEGREES, MATH_HALF_PI - 80 * DC_DEGREES,
                                MATH_HALF_PI + 80 * DC_DEGREES, 1.0f);
        look.OnActivate(&m_data, &m_subject);
        for (int i = 0; i < 10; ++i) {
            m_subject.delta = {0.5f, 0};
            look.Update(16, &m_subject, &m_data);
        }
        const Coord3f forward = DCRotate({1, 0, 0}, m_data.GetBaseOrientation());
        const float yaw = std::fabs(DCSignedAngle({1, 0, 0}, forward, {0, 0, -1}));
        if (arcDegrees > 0)
            EXPECT_NEAR(yaw, 45 * DC_DEGREES, 1e-3f);
        else
            EXPECT_GT(yaw, 60 * DC_DEGREES);
        m_subject.Publish(m_data);
        EXPECT_EQ(m_subject.freeLookBegins, arcDegrees > 0 ? 2 : 1);
    }
}

// The behaviour leaves the scope without OnDeactivate, so its destructor alone has to take both
// listeners off. Otherwise the subject would keep pointers to a destroyed object.
TEST_F(DCBehaviorTest, FreeLookListenersGoWithTheBehaviour) {
    {
        DCFreeLookBehavior look(true, 0, 0.2f, 2.9f, 1.0f);
        look.OnActivate(&m_data, &m_subject);
        look.Update(16, &m_subject, &m_data);
        EXPECT_EQ(m_subject.listeners.size(), 2u);
    }
    EXPECT_TRUE(m_subject.listeners.empty());
}

// A threshold of 0 still needs a real difference: the first update finds none and stays idle. A
// turn of 0.01 radians then engages the behaviour, and the same update brings the base orientation
// all the way there.
TEST_F(DCBehaviorTest, YawAndPitchWithZeroThresholdEngagesOnTheFirstDifference) {
    DCFacingBehavior facing(DCFacingBehavior::YAW_PITCH, 0, 0, 0, 0, false);
    facing.OnActivate(&m_data, &m_subject);
    facing.Update(16, &m_subject, &m_data);
    EXPECT_FALSE(facing.IsEngaged());
    m_subject.facing = MathQuaternionFromAxisAngle({0, 0, -1}, 0.01f);
    facing.Update(16, &m_subject, &m_data);
    EXPECT_TRUE(facing.IsEngaged());
    const Coord3f forward = DCRotate({1, 0, 0}, m_data.GetBaseOrientation());
    EXPECT_NEAR(DCSignedAngle({1, 0, 0}, forward, {0, 0, -1}), 0.01f, 1e-4f);
    m_subject.facing = {0, 0, 0, 1};
    facing.Update(16, &m_subject, &m_data);
    EXPECT_TRUE(facing.IsEngaged());  // no fall-back while active
}

TEST_F(DCBehaviorTest, StatCurvesNeedACharacterAndASpan) {
    TArray<DCCurve> curves;
    // The leading 1 makes the curve add to the parameter's offset. The stat of 50 between 0 and
    // 100 gives the fraction 0.5.
    curves.Add({1, 0, 0, 1, 1, 0, 0, 0, 1});  // offset = the stat's fraction
    DCCurveBehavior curve(true, 0, DCMaskParameter(CAMERA_PARAMETER_FOV), curves);
    DCCameraParameter& fov = m_data.GetParameters()[CAMERA_PARAMETER_FOV];
    curve.Update(16, &m_subject, &m_data);
    fov.Finalize();
    EXPECT_FLOAT_EQ(fov.Offset(), 0.5f);
    for (const bool character : {false, true}) {
        // Clears the offset of 0.5 from the round before, so a 0 afterwards shows that the curve
        // added nothing.
        fov.Reset();
        m_subject.hasCharacter = character;
        m_subject.stat[1] = m_subject.stat[2] = 70;  // max = min
        curve.Update(16, &m_subject, &m_data);
        fov.Finalize();
        EXPECT_EQ(fov.Offset(), 0);
    }
}

// The fraction is (300 - 100) / (600 - 100) = 0.4. As a contribution it is mapped onto the
// target's own range, (70 - 25) * 0.4 + 25 = 43. As a multiplier it is added to the base of 1.
TEST_F(DCBehaviorTest, CameraValueCurvesApplyByTheirKind) {
    // The distance (300 of 100-600) drives a linear curve: o = 0.4.
    TArray<DCCurve> curves;
    curves.Add({0, 0, 0, 1, 1, 0, 0, 0, 2});    // a contribution of weight 2
    curves.Add({2, 0, 0, 1, 1, 0, 0, 1, 1});    // a multiplier of 1.4
    curves.Add({0, 0, 0.5f, 1, 1, 0, 0, 0, 1});  // outside its window
    DCCurveBehavior curve(false, DC_MASK_DISTANCE, DCMaskParameter(CAMERA_PARAMETER_FOV), curves);
    curve.Update(16, &m_subject, &m_data);
    DCCameraParameter& fov = m_data.GetParameters()[CAMERA_PARAMETER_FOV];
    ASSERT_EQ(fov.Contributions().Count(), 1u);
    EXPECT_FLOAT_EQ(fov.Contributions()[0].value, (70 - 25) * 0.4f + 25);
    EXPECT_FLOAT_EQ(fov.Contributions()[0].weight, 2);
    fov.Finalize();
    // A lone contribution's weight cancels out in the average, so the value is 43 and the
    // multiplier makes it 60.2.
    EXPECT_FLOAT_EQ(fov.GetEffectiveValue(), 43 * 1.4f);
    EXPECT_EQ(m_data.GetParameters()[CAMERA_PARAMETER_DISTANCE].Contributions().Count(), 0u);
}

TEST_F(DCBehaviorTest, SpringEasesAParameterTowardItsBlend) {
    TArray<int> states;
    states.Add(1);
    DCSpringModifier spring(100, 20, DCMaskParameter(CAMERA_PARAMETER_FOV), states);
    EXPECT_FALSE(spring.AppliesToAllStates());
    EXPECT_TRUE(spring.AppliesToState(1));
    EXPECT_FALSE(spring.AppliesToState(0));
    DCCameraParameter& fov = m_data.GetParameters()[CAMERA_PARAMETER_FOV];
    // The blend of 60 is the spring's target and the default of 50 its start. A single 16 ms step
    // must land strictly between them and keep a velocity for the next one.
    fov.AddContribution(60, 25, 70, 1);
    spring.Apply(16, &m_data);
    EXPECT_GT(fov.GetValue(), 50);
    EXPECT_LT(fov.GetValue(), 60);
    EXPECT_TRUE(fov.Flags() & DCCameraParameter::FLAG_SET);
    EXPECT_GT(fov.Velocity(), 0);
}

TEST_F(DCBehaviorTest, SpringEasesTowardTheBaseAndStopsWithinTheSlack) {
    TArray<int> states;
    // The damping of 20 is twice the square root of the stiffness, the critical value, at which a
    // spring released from rest approaches its target without overshooting.
    DCSpringModifier spring(100, 2 * 1 * std::sqrt(100.0f), DC_MASK_ORIENTATION | DC_MASK_DISTANCE, states);
    EXPECT_TRUE(spring.AppliesToAllStates());
    // The base values are the targets, while GetOrientation and GetDistance give the pose the
    // spring moves. Both start away from the target so that each shows some progress.
    m_data.SetBaseOrientation(MathQuaternionFromAxisAngle({0, 0, -1}, 0.5f));
    m_data.SetBaseDistance(400);
    spring.Apply(16, &m_data);
    const float moved = DCSignedAngle({1, 0, 0}, DCRotate({1, 0, 0}, m_data.GetOrientation()), {0, 0, -1});
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 0.5f);
    EXPECT_GT(m_data.GetDistance(), 300);
    EXPECT_LT(m_data.GetDistance(), 400);
    EXPECT_NE(m_data.YawVelocity(), 0);
    m_data.Finalize();
    // Within the slack: nothing set, Finalize snaps and zeroes the velocities.
    m_data.SetBaseOrientation(DCNormalize(MathQuaternionMultiply(
        MathQuaternionFromAxisAngle({0, 0, -1}, 0.0005f), m_data.GetOrientation())));
    spring.Apply(16, &m_data);
    // The first Apply moved the orientation, so this also relies on the Finalize in between having
    // cleared the flag.
    EXPECT_FALSE(m_data.Flags() & DCCameraData::FLAG_ORIENTATION_SET);
    m_data.Finalize();
    EXPECT_EQ(m_data.YawVelocity(), 0);
    EXPECT_EQ(m_data.PitchVelocity(), 0);
}

}  // namespace
