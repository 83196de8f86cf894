// The character motion over a scripted agent.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vara/Animation/AvCharMotion.h"
#include "tests/Support/LogCapture.h"

namespace {

// Answers the motion's questions from plain fields and records what it asks for: the stop timer in
// timerMs, the turns in order in turns. No timer runs here; a test that wants it to fire calls
// OnStopTimer itself.
class CFakeAgent : public IAvCharMotionHost {
public:
    bool IsPlayer() const override { return player; }
    uint32_t GetLocale() const override { return locale; }
    uint32_t GetProfileValue() const override { return profile; }
    uint32_t GetCharFlags() const override { return flags; }
    // The rate is written even when the answer is false, so a motion that ignored the result would
    // pick up 5.
    bool GetFloatRate(float* rate) const override {
        *rate = floatRate;
        return hasFloatRate;
    }
    AvSectionPoint GetAgentPosition() const override { return position; }
    AvVec3 GetAgentVelocity() const override { return velocity; }
    AvVec3 GetAgentFacing() const override { return facing; }
    uint32_t GetAgentMedium() const override { return 0; }
    uint32_t GetAgentMovementState() const override { return state; }
    float GetAgentCurrentSpeed() const override { return speed; }
    bool HasStopTimer() const override { return timerMs != 0; }
    void AddStopTimer(uint32_t ms) override { timerMs = ms; }
    void RemoveStopTimer() override { timerMs = 0; }
    void OnTurn(int index) override { turns.push_back(index); }

    bool player = false;
    uint32_t locale = 0;
    uint32_t profile = 0;
    uint32_t flags = 0;
    bool hasFloatRate = true;
    float floatRate = 5.0f;
    AvSectionPoint position;
    AvVec3 velocity;
    AvVec3 facing{1, 0, 0};
    uint32_t state = 1;
    float speed = 300.0f;
    uint32_t timerMs = 0;
    std::vector<int> turns;
};

class AvMotion : public ::testing::Test {
protected:
    // Reset takes the model to where the agent is at that moment, so a test that wants another
    // start sets the agent first and calls Reset again.
    void SetUp() override {
        motion.Init();
        motion.Reset();
    }
    CFakeAgent agent;
    CAvCharMotion motion{&agent};
};

TEST_F(AvMotion, NonPlayersStopOnlyAfterTheDelay) {
    for (uint32_t profile : {0u, AV_PROFILE_SLOW_STOP}) {
        agent.profile = profile;
        // In these tests state 0 is moving and state 1 is standing.
        agent.state = 0;
        agent.velocity = {300, 0, 0};
        motion.Advance(0.016f);
        EXPECT_EQ(motion.GetMovementMode(), 0u);
        agent.state = 1;
        motion.Advance(0.016f);
        EXPECT_EQ(motion.GetMovementMode(), 0u) << "a short stop keeps the moving mode";
        EXPECT_EQ(agent.timerMs, profile ? 120u : 40u);
        agent.state = 0;  // moving again before the timer fires: the timer goes
        motion.Advance(0.016f);
        EXPECT_EQ(agent.timerMs, 0u);
        agent.state = 1;
        motion.Advance(0.016f);
        motion.OnStopTimer();
        // Clears the fired timer by hand, as OnStopTimer is called directly, so the second profile
        // starts with none pending.
        agent.timerMs = 0;
        EXPECT_EQ(motion.GetMovementMode(), 1u);
    }
    agent.player = true;
    agent.state = 0;
    motion.Advance(0.016f);
    agent.state = 1;
    motion.Advance(0.016f);
    EXPECT_EQ(motion.GetMovementMode(), 1u);
}

// Turn indices count steps of 45 degrees from the old direction to the new: +x to -x is 180
// degrees, 4 steps; -x to +y is 270 degrees counter-clockwise, 6 steps. Setting off from standing
// reports no turn.
TEST_F(AvMotion, AReversalWithinOneFrameIsAHalfTurn) {
    agent.state = 0;
    agent.velocity = {200, 0, 0};
    motion.Advance(0.016f);
    agent.velocity = {-200, 0, 0};
    motion.Advance(0.016f);
    agent.velocity = {0, 200, 0};
    motion.Advance(0.016f);
    EXPECT_EQ(agent.turns, (std::vector<int>{4, 6}));
}

TEST_F(AvMotion, DirectionsAreFlattenedOnLand) {
    agent.state = 0;
    agent.velocity = {3, 4, 5};
    // No frame has run since the velocity changed, so the direction comes from the agent directly.
    // The length is taken after z is dropped: (3, 4) has length 5, giving 0.6 and 0.8.
    AvVec3 d = motion.GetMovementDirection();
    EXPECT_NEAR(d.x, 0.6f, 1e-5f);
    EXPECT_NEAR(d.y, 0.8f, 1e-5f);
    EXPECT_EQ(d.z, 0.0f);
    agent.velocity = {0, 0, -7};  // vertical: unchanged
    d = motion.GetMovementDirection();
    EXPECT_EQ(d.z, -1.0f);
    agent.locale = 1;  // under water and moving: 3-D
    agent.velocity = {3, 4, 5};
    motion.Advance(0.016f);
    d = motion.GetMovementDirection();
    EXPECT_GT(d.z, 0.5f);
}

// The follow rule: within 1.025 x speed or at 2000 units/s and more the
// model is placed; in between it closes in at min(1.5 x max, needed).
TEST_F(AvMotion, PositionFollowsSnapsOrChases) {
    struct Case {
        float distance;  // the agent jumps this far in x in one 1/60 s frame
        float expected;  // where the model stands afterwards
    };
    const float dt = 1.0f / 60.0f;
    // 307.5 units/s, or 5.125 units a frame; the chase limit of 1.5 times that is 461.25 units/s,
    // 7.6875 a frame. The jump of 10 needs 600 units/s and so stops at 7.6875, while the last
    // case, 6.15, needs 369 and arrives.
    const float max = 300.0f * 1.025f;
    const Case cases[] = {
        {max * dt * 0.99f, max * dt * 0.99f},                     // slow enough: placed
        {100.0f, 100.0f},                                         // 6000 units/s: snaps
        {10.0f, std::min(1.5f * max, 10.0f / dt) * dt},           // chases at 1.5 x max
        {max * dt * 1.2f, max * dt * 1.2f},                       // needed speed below 1.5 x max: reaches it
    };
    for (const Case& c : cases) {
        motion.Init();
        agent.position = {};
        motion.Reset();
        agent.position.position = {c.distance, 0, 5};
        motion.Advance(dt);
        EXPECT_NEAR(motion.GetModelPosition().position.x, c.expected, 1e-3f) << c.distance;
        // Height is not chased: z is at the agent's 5 plus the offset in the same frame, even
        // where x lags behind.
        EXPECT_NEAR(motion.GetModelPosition().position.z, 5 + motion.GetVerticalOffset(), 1e-3f);
    }
    // A standing agent has no speed to chase with: a correction below the
    // snap speed places the model on it at once.
    agent.speed = 0.0f;
    motion.Init();
    agent.position = {};
    motion.Reset();
    agent.position.position = {10, 0, 0};
    motion.Advance(dt);
    EXPECT_NEAR(motion.GetModelPosition().position.x, 10.0f, 1e-4f);
    agent.speed = 300.0f;
    // Gliding: placed every frame.
    motion.Init();
    agent.position = {};
    motion.Reset();
    // The same jump of 10 at speed 300 reached only 7.6875 above.
    agent.flags = AV_CHAR_FLAG_GLIDING;
    agent.position.position = {10, 0, 0};
    motion.Advance(dt);
    EXPECT_NEAR(motion.GetModelPosition().position.x, 10.0f, 1e-4f);
}

TEST_F(AvMotion, CatchUpCoversAFractionOfTheRest) {
    agent.speed = 0.0f;
    // Opens a window of 0.5 s in which a frame covers 1 - left / 0.5 of what still remains.
    // Without it the jump, 1000 units/s for a standing agent, would be placed at once.
    motion.StartCatchUp();
    agent.position.position = {100, 0, 0};
    motion.Advance(0.1f);  // time left 0.4: fraction 0.2
    EXPECT_NEAR(motion.GetModelPosition().position.x, 20.0f, 1e-3f);
    motion.Advance(0.1f);  // time left 0.3: fraction 0.4 of the remaining 80
    EXPECT_NEAR(motion.GetModelPosition().position.x, 52.0f, 1e-3f);
    agent.speed = 300.0f;
    motion.Advance(0.3f);  // window over: the ordinary rule places it (160 units/s needed)
    EXPECT_NEAR(motion.GetModelPosition().position.x, 100.0f, 1e-3f);
}

TEST_F(AvMotion, FacingSnapsWithinAThirtiethOfADegree) {
    const float tiny = 0.0004f;  // radians, below 0.03 degrees
    agent.facing = {std::cos(tiny), std::sin(tiny), 0};
    // Following at 15 dt would cover only 0.015 of the angle, far outside the tolerance, so this
    // passes only by snapping.
    motion.Advance(0.001f);
    EXPECT_NEAR(motion.GetFacing().y, std::sin(tiny), 1e-6f);
    agent.facing = {0, 1, 0};
    motion.Advance(0.01f);  // 15 dt = 0.15 of the way
    const float angle = std::atan2(motion.GetFacing().y, motion.GetFacing().x);
    // The turn is even in angle: 0.15 of 90 degrees is 0.236 rad. Blending the two vectors and
    // normalising would give about 0.175 and fail.
    EXPECT_NEAR(angle, 0.15f * 1.5707963f, 2e-3f);
    // 15 dt is 1.5 here and is held at 1, so the facing does not overshoot.
    motion.Advance(0.1f);  // dt >= 1/15: all the way
    EXPECT_NEAR(motion.GetFacing().y, 1.0f, 1e-5f);
}

TEST_F(AvMotion, LocaleOffsetsAndUnknownLocales) {
    agent.locale = 2;
    for (int i = 0; i < 600; ++i)
        motion.Advance(1.0f / 60.0f);
    EXPECT_NEAR(motion.GetVerticalOffset(), -3.0f, 0.01f);
    CLogCapture log;
    agent.locale = 9;  // from the server: treated as land, logged once
    for (int i = 0; i < 600; ++i)
        motion.Advance(1.0f / 60.0f);
    EXPECT_NEAR(motion.GetVerticalOffset(), 3.5f, 0.01f);
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    motion.Reset();
    agent.locale = 1;
    motion.Reset();
    // Exact, with no frame run since the 3.5 of land: Reset does not ease.
    EXPECT_EQ(motion.GetVerticalOffset(), 0.0f);
}

TEST_F(AvMotion, FloatingWithAndWithoutItsRate) {
    motion.StartFloating();
    motion.Advance(1.0f);
    EXPECT_NEAR(motion.GetFloatOffset(), 5.0f, 1e-4f);
    motion.StopFloating();
    motion.Advance(0.1f);
    EXPECT_NEAR(motion.GetFloatOffset(), 0.0f, 1e-4f);
    motion.Advance(0.1f);
    EXPECT_EQ(motion.GetFloatOffset(), 0.0f);
    CLogCapture log;
    agent.hasFloatRate = false;
    motion.StartFloating();
    // Starting twice without a rate must still log once.
    motion.StartFloating();
    motion.Advance(1.0f);
    EXPECT_EQ(motion.GetFloatOffset(), 0.0f);
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
}

TEST_F(AvMotion, TransformsThatAreNotValidAreReplaced) {
    Matrix43 out;
    agent.position.position = {10, 20, 30};
    motion.Reset();
    motion.GetTransform(&out, {1, 1, 1});
    EXPECT_TRUE(out.IsValid());
    EXPECT_EQ(out.m[0][3], 10.0f);
    CLogCapture log;
    agent.position.position = {NAN, 0, 0};
    // Reset takes in the NaN but the last valid transform survives it, so x stays 10; both bad
    // calls together log once.
    motion.Reset();
    motion.GetTransform(&out, {1, 1, 1});
    EXPECT_TRUE(out.IsValid());
    EXPECT_EQ(out.m[0][3], 10.0f);
    motion.GetTransform(&out, {0, 0, 0});
    EXPECT_EQ(out.m[0][3], 10.0f);
    EXPECT_TRUE(motion.TransformErrorReported());
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
}

TEST_F(AvMotion, GlidersLeanIntoTurnsAndLevelAtOnce) {
    agent.state = 4;
    agent.velocity = {100, 0, 0};
    motion.SetGliding(true);
    motion.Advance(0.016f);
    agent.velocity = {100, 100, 0};
    // About half a second of turning. Only the size of the lean is checked, whichever side it
    // falls to.
    for (int i = 0; i < 30; ++i)
        motion.Advance(0.016f);
    EXPECT_GT(std::fabs(motion.GetLeanAngle()), 0.0f);
    EXPECT_LE(std::fabs(motion.GetLeanAngle()), 0.7f);
    motion.SetGliding(false);
    // No Advance comes between, so leaving the glide levels the lean in the call itself.
    EXPECT_EQ(motion.GetLeanAngle(), 0.0f);
    agent.velocity = {};
    agent.state = 1;
    motion.Advance(0.016f);
    EXPECT_EQ(motion.GetMoveDirection().x, 0.0f);
}

}  // namespace
