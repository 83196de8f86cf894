// The missile motion and its geometry: the ballistic arc, the orbits and
// their step intervals, re-launches, tracking, the lead on a moving target
// and the ground following, on the agent world's clock stepped by hand and
// over a flat ground the test places.

#include <cmath>
#include <limits>

#include "Vara/Char/Cli/CharCliMsg.h"
#include "tests/Vara/World/Missile/MslCliTestSupport.h"

namespace {

using MissileClient::CMissileMotion;
using MissileClient::MissileBallisticVelocity;
using MissileClient::MissileDelayMs;
using MissileClient::MissileInterceptPoint;
using MissileClient::MissileIsValidPoint;
using MissileClient::MissileTargetPoint;
using MissileClient::MISSILE_FLAG_TRACK;
using MissileClient::MISSILE_LEAD_MAX_SECONDS;
using MissileClient::MISSILE_MAX_DELAY_MS;
using MissileClient::MISSILE_MOTION_ARC;
using MissileClient::MISSILE_MOTION_DIRECT;
using MissileClient::MISSILE_MOTION_LINE;
using MissileClient::MISSILE_MOTION_LINE_LOW;
using MissileClient::MISSILE_MOTION_NONE;
using MissileClient::MISSILE_MOTION_ORBIT;
using MissileClient::MISSILE_ORBIT_MIN_RADIUS;
using MslTest::MissileTest;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

class MissileMotionTest : public MissileTest {};

TEST_F(MissileMotionTest, ABallisticMissileAt500Reaches1000UnitsInTwoSecondsWithItsApexAtOne) {
    float t = 0;
    const Coord3f v = MissileBallisticVelocity({0, 0, 0, 0}, {1000, 0, 0, 0}, 500, &t);
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FLOAT_EQ(v.x, 500.0f);
    EXPECT_FLOAT_EQ(v.z, -385.8f);  // upwards

    CMissileMotion motion({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_ARC, {1000, 0, 0, 0}, 500, 0, 0, 0));
    EXPECT_EQ(motion.GetRemaining(CMissileMotion::TIMER_ARRIVAL), 2000u);
    EXPECT_EQ(motion.GetRemaining(CMissileMotion::TIMER_STEP), 480u);
    EXPECT_NEAR(motion.VelocityAt(1.0f).z, 0.0f, 1e-3f);
    const SectionPoint apex = motion.PositionAt(1.0f);
    EXPECT_NEAR(apex.z, -192.9f, 1e-2f);
    // The steps follow the same arc: after four of them (1.92 s) the
    // missile is where the closed form put it.
    const SectionPoint predicted = motion.PositionAt(1.92f);
    Step(4 * 480);
    EXPECT_NEAR(motion.GetCurrPoint().x, predicted.x, 0.05f);
    EXPECT_NEAR(motion.GetCurrPoint().z, predicted.z, 0.05f);
    EXPECT_NEAR(motion.PositionAt(0.08f).x, 1000.0f, 0.05f);
    EXPECT_NEAR(motion.PositionAt(0.08f).z, 0.0f, 0.1f);
}

TEST_F(MissileMotionTest, ATargetStraightBelowHasNoBallisticSolutionAndTheArcFliesOnLevel) {
    float t = 1;
    const Coord3f v = MissileBallisticVelocity({10, 20, -300, 0}, {10, 20, 0, 0}, 800, &t);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    // So does a crawl whose flight time overflows gravity's term.
    const Coord3f crawl = MissileBallisticVelocity({0, 0, 0, 0}, {1e4f, 0, 0, 0}, 1e-33f, &t);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(crawl.z, 0.0f);
    CMissileMotion slow({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(slow.LaunchAtPoint(MISSILE_MOTION_ARC, {1e4f, 0, 0, 0}, 1e-33f, 0, 0, 0));
    EXPECT_TRUE(MissileIsValidPoint(slow.GetNextPoint()));
    // The launch moves such a target off the start; a target that stays on
    // it (a speed too high for a flight time) starts level at speed.
    CMissileMotion motion({0, 0, -300, 0}, 0, 0);
    ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_ARC, {0, 0, 0, 0}, 1e9f, MISSILE_FLAG_TRACK, 0, 0));
    EXPECT_FALSE(motion.GetFlags() & MISSILE_FLAG_TRACK);
    EXPECT_TRUE(MissileIsValidPoint(motion.GetNextPoint()));
}

TEST_F(MissileMotionTest, ATargetWithinAUnitOfTheStartMovesByAtMostTwoUnitsHorizontally) {
    for (int i = 0; i < 20; ++i) {
        CMissileMotion motion({100, 100, -50, 0}, 0, 0);
        ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_DIRECT, {100.5f, 100, -50, 0}, 300, 0, 0, 0));
        const SectionPoint& target = motion.GetTargetPoint();
        const float dx = target.x - 100.5f, dy = target.y - 100.0f;
        EXPECT_LE(dx * dx + dy * dy, 4.0f + 1e-4f);
        EXPECT_EQ(target.z, -50.0f);
    }
    // Farther targets stay where they are.
    CMissileMotion far({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(far.LaunchAtPoint(MISSILE_MOTION_DIRECT, {3, 0, 0, 0}, 300, 0, 0, 0));
    EXPECT_EQ(far.GetTargetPoint().x, 3.0f);
    EXPECT_EQ(far.GetTargetPoint().y, 0.0f);
}

TEST_F(MissileMotionTest, OrbitsStepBetweenTenAndFortyFiveDegreesAndArriveAfterOneTurn) {
    struct Case {
        float radius, speed;
        float omega;
        uint32_t step, arrival;
    };
    for (const Case& c : {Case{100, 1000, 10, 79, 628}, Case{1000, 100, 0.1f, 1745, 62832}}) {
        SCOPED_TRACE(c.radius);
        CMissileMotion motion({0, 0, 0, 0}, 0, 0);
        ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_ORBIT, {500, 0, 0, 0}, c.speed, 0, 0, c.radius));
        EXPECT_FLOAT_EQ(motion.OrbitOmega(), c.omega);
        EXPECT_EQ(motion.StepInterval(), c.step);
        EXPECT_EQ(motion.GetRemaining(CMissileMotion::TIMER_ARRIVAL), c.arrival);
        // It starts on the circle and stays on it.
        for (float t : {0.0f, 0.05f, 0.3f}) {
            const SectionPoint p = motion.PositionAt(t);
            EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, c.radius * 1e-4f);
        }
        // Past a few steps the position between them is still the angle
        // flown since the launch.
        Step(250);
        const float since = static_cast<float>(AgentWorldGetTime() - motion.GetStartTime()) / 1000.0f;
        const SectionPoint p =
            motion.PositionAt(static_cast<float>(AgentWorldGetTime() - motion.GetLastStepTime()) / 1000.0f);
        EXPECT_NEAR(p.x, c.radius * std::cos(c.omega * since), c.radius * 1e-3f);
        EXPECT_NEAR(p.y, c.radius * std::sin(c.omega * since), c.radius * 1e-3f);
    }
}

TEST_F(MissileMotionTest, DegenerateOrbitsAndSpeedsAreRefusedOrClampedNeverInfinite) {
    // Radius 0 with the target at the centre: the distance is 0 as well.
    CMissileMotion zero({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(zero.LaunchAtPoint(MISSILE_MOTION_ORBIT, {0, 0, 0, 0}, 1000, 0, 0, 0));
    EXPECT_GE(zero.GetRadius(), MISSILE_ORBIT_MIN_RADIUS);
    EXPECT_GE(zero.StepInterval(), 1u);
    EXPECT_TRUE(MissileIsValidPoint(zero.PositionAt(0.5f)));
    Step(50);
    EXPECT_TRUE(MissileIsValidPoint(zero.GetCurrPoint()));
    // A radius that is not finite is the distance to the target.
    CMissileMotion nan({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(nan.LaunchAtPoint(MISSILE_MOTION_ORBIT, {300, 400, 0, 0}, 100, 0, 0, NaN));
    EXPECT_FLOAT_EQ(nan.GetRadius(), 500.0f);
    // A huge orbit at a crawl waits the longest delay, not a wrapped one.
    CMissileMotion slow({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(slow.LaunchAtPoint(MISSILE_MOTION_ORBIT, {0, 0, 0, 0}, 1e-6f, 0, 0, 1e9f));
    EXPECT_EQ(slow.StepInterval(), MISSILE_MAX_DELAY_MS);
    // Speeds that are not finite and above 0, and kinds past 4, are refused.
    for (float speed : {0.0f, -5.0f, NaN, INF}) {
        CMissileMotion refused({0, 0, 0, 0}, 0, 0);
        EXPECT_FALSE(refused.LaunchAtPoint(MISSILE_MOTION_DIRECT, {100, 0, 0, 0}, speed, 0, 0, 0)) << speed;
        EXPECT_EQ(refused.GetMotion(), MISSILE_MOTION_NONE);
        EXPECT_EQ(refused.Count(), 0u);
    }
    CMissileMotion kind({0, 0, 0, 0}, 0, 0);
    EXPECT_FALSE(kind.LaunchAtPoint(7, {100, 0, 0, 0}, 100, 0, 0, 0));
    // A crawl whose arc climbs past what floats hold stops where it got to.
    CMissileMotion crawl({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(crawl.LaunchAtPoint(MISSILE_MOTION_ARC, {2, 0, 0, 0}, 1.5e-36f, 0, 0, 0));
    ASSERT_TRUE(std::isfinite(crawl.GetLocalVelocity().z));
    for (int i = 0; i < 4; ++i) {
        Step(480);
        EXPECT_TRUE(MissileIsValidPoint(crawl.GetNextPoint()));
        EXPECT_TRUE(MissileIsValidPoint(crawl.PositionAt(0.3f)));
        EXPECT_TRUE(std::isfinite(crawl.VelocityAt(0.3f).z));
    }
    m_log.Take();
    EXPECT_EQ(MissileDelayMs(NaN), MISSILE_MAX_DELAY_MS);
    EXPECT_EQ(MissileDelayMs(-1.0f), 0u);
    EXPECT_EQ(MissileDelayMs(1.7455f), 1746u);
}

// A time whose position no float holds, in any one of the three
// coordinates, gives the last point; every other gives the closed form.
TEST_F(MissileMotionTest, APositionPastWhatFloatsHoldIsTheLastPoint) {
    struct Case {
        uint32_t kind;
        SectionPoint target;
        float t;
        bool past;
    };
    const Case cases[] = {
        {MISSILE_MOTION_DIRECT, {1000, 0, 0, 0}, 1e38f, true},   // x alone
        {MISSILE_MOTION_DIRECT, {0, 1000, 0, 0}, 1e38f, true},   // y alone
        {MISSILE_MOTION_ARC, {1000, 0, 0, 0}, 1e20f, true},      // z alone, the fall
        {MISSILE_MOTION_DIRECT, {1000, 0, 0, 0}, INF, true},
        {MISSILE_MOTION_ARC, {1000, 0, 0, 0}, NaN, true},
        {MISSILE_MOTION_ORBIT, {0, 0, 0, 0}, INF, true},
        {MISSILE_MOTION_ORBIT, {0, 0, 0, 0}, 1e30f, false},      // a huge angle, a finite point
        {MISSILE_MOTION_DIRECT, {1000, 0, 0, 0}, 1e30f, false},  // far, still a float
        {MISSILE_MOTION_ARC, {1000, 0, 0, 0}, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.t);
        CMissileMotion motion({0, 0, 0, 0}, 0, 0);
        ASSERT_TRUE(motion.LaunchAtPoint(c.kind, c.target, 500, 0, 0, c.kind == MISSILE_MOTION_ORBIT ? 100.0f : 0.0f));
        const SectionPoint last = motion.GetCurrPoint();
        const SectionPoint p = motion.PositionAt(c.t);
        EXPECT_TRUE(MissileIsValidPoint(p));
        const bool atLast = p.x == last.x && p.y == last.y && p.z == last.z;
        EXPECT_EQ(atLast, c.past);
    }
}

TEST_F(MissileMotionTest, ReLaunchingStartsFromThePredictedPointAndTurnsAnOrbitDirect) {
    CMissileMotion motion({0, 0, 0, 0}, 0, 0);
    ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_ORBIT, {0, 0, 0, 0}, 1000, 0, 0, 100));
    Step(100);
    const SectionPoint predicted =
        motion.PositionAt(static_cast<float>(AgentWorldGetTime() - motion.GetLastStepTime()) / 1000.0f);
    ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_ORBIT, {1000, 0, 0, 0}, 500, 0, 0, 0));
    EXPECT_EQ(motion.GetMotion(), MISSILE_MOTION_DIRECT);
    EXPECT_NEAR(motion.GetCurrPoint().x, predicted.x, 1e-3f);
    EXPECT_NEAR(motion.GetCurrPoint().y, predicted.y, 1e-3f);
    EXPECT_NEAR(MslTest::Length(motion.GetLocalVelocity()), 500.0f, 1e-2f);
    // The old orbit's arrival went with the re-launch; the direct flight's
    // own is its horizontal distance over its speed.
    const float distance = std::hypot(1000.0f - predicted.x, predicted.y);
    EXPECT_NEAR(static_cast<float>(motion.GetRemaining(CMissileMotion::TIMER_ARRIVAL)), distance / 500 * 1000, 1.0f);
}

TEST_F(MissileMotionTest, ATrackingDirectMissileStopsReAimingWithinOneStepOfItsTarget) {
    CAgent* target = chartest::CreateKeyframed(60, 10);
    ASSERT_NE(target, nullptr);
    chartest::Collect();
    const IAgent* outer = AgentGetOuter(60);
    ASSERT_NE(outer, nullptr);
    const SectionPoint aim = MissileTargetPoint(outer);
    CMissileMotion motion({aim.x - 1000, aim.y, aim.z, 0}, 0, 0);
    ASSERT_TRUE(motion.LaunchAtAgent(MISSILE_MOTION_DIRECT, 60, 1000, MISSILE_FLAG_TRACK, 0, 0));
    EXPECT_TRUE(motion.FollowsTarget());
    // Tracking missiles at an agent have no arrival of their own.
    EXPECT_FALSE(motion.Contains(CMissileMotion::TIMER_ARRIVAL));
    Step(480);
    EXPECT_TRUE(motion.GetFlags() & MISSILE_FLAG_TRACK);  // 520 left: 0.52 s
    Step(480);
    EXPECT_FALSE(motion.GetFlags() & MISSILE_FLAG_TRACK);  // 40 left
    const Coord3f v = motion.GetLocalVelocity();
    Step(480);
    EXPECT_EQ(motion.GetLocalVelocity().x, v.x);  // straight on, past the target
    EXPECT_GT(motion.GetCurrPoint().x, aim.x);
    // A missile that does not track flies at a standing agent's own point.
    CMissileMotion still({aim.x, aim.y - 700, aim.z, 0}, 0, 0);
    ASSERT_TRUE(still.LaunchAtAgent(MISSILE_MOTION_DIRECT, 60, 300, 0, 0, 0));
    EXPECT_EQ(still.GetTargetPoint().x, aim.x);
    EXPECT_EQ(still.GetTargetPoint().y, aim.y);
    // An agent that is not there cannot be flown at.
    EXPECT_FALSE(still.LaunchAtAgent(MISSILE_MOTION_DIRECT, 61, 300, 0, 0, 0));
}

TEST_F(MissileMotionTest, ACharacterIsAimedAtEightyPercentOfItsHeightFromItsFeetOtherAgentsAtTheirCentre) {
    // The character messages go first on the game channel, as in the
    // client; then the controlled player 3 with its character agent 10.
    m_conn.reset();
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
    CharCliMsgStartup();
    WldMsgsStartup();
    m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
    ASSERT_TRUE(m_conn->Setup().IsSuccess());
    ASSERT_TRUE(Feed(MsgPeerWriter(313).Packed(3).String(u"Hero").Raw(std::string(16, '\x5A')).Packed(7).Bytes()));
    CAgent* agent = chartest::CreateChar(10, (3u << 28) | 3);
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(136).Packed(10).Bytes() + MsgPeerWriter(319).Packed(3).Packed(10).Bytes() +
                     MsgPeerWriter(320).Packed(3).Packed(10).Bytes()));
    chartest::SetPosition(agent, 100, 200, 0);
    const IAgent* character = AgentGetOuter(10);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(CharClientContext()->CharacterFromAgent(agent), nullptr);
    float centre[3];
    character->GetCentre(centre);
    const float height = character->GetHeight();
    ASSERT_GT(height, 0.0f);
    const SectionPoint aim = MissileTargetPoint(character);
    EXPECT_FLOAT_EQ(aim.x, centre[0]);
    EXPECT_FLOAT_EQ(aim.z, centre[2] - height * (0.8f - 0.5f));
    m_log.Take();

    ASSERT_NE(chartest::CreateKeyframed(61, 10), nullptr);
    chartest::Collect();
    const IAgent* gadget = AgentGetOuter(61);
    gadget->GetCentre(centre);
    EXPECT_FLOAT_EQ(MissileTargetPoint(gadget).z, centre[2]);
    CharClientContext()->RemoveAll();
}

TEST_F(MissileMotionTest, TheLeadMeetsAMovingTargetIsCappedAndNeverLeadsAStillOrNearOne) {
    const SectionPoint m{0, 0, 0, 0};
    const SectionPoint t{1000, 0, -20, 0};
    // A target crossing at 300 met by a missile at 500: |T + V tau - M| = 500 tau.
    const SectionPoint hit = MissileInterceptPoint(t, m, 500, {0, 300, 10}, false);
    const float tau = hit.y / 300;
    EXPECT_NEAR(tau, 2.5f, 1e-3f);
    EXPECT_NEAR(std::hypot(hit.x, hit.y), 500 * tau, 0.05f);
    EXPECT_NEAR(hit.z, -20 + 10 * tau, 1e-3f);
    EXPECT_EQ(MissileInterceptPoint(t, m, 500, {0, 300, 10}, true).z, -20.0f);
    // As slow as its target: a = 1, and the lead stops at ten seconds.
    const SectionPoint slow = MissileInterceptPoint(t, m, 300, {300, 0, 0}, false);
    EXPECT_FLOAT_EQ(slow.x, 1000 + 300 * MISSILE_LEAD_MAX_SECONDS);
    struct Case {
        const char* name;
        SectionPoint target;
        Coord3f v;
    };
    for (const Case& c : {Case{"still", t, {0, 0, 50}}, Case{"near", {0.5f, 0.5f, 0, 0}, {100, 0, 0}},
                          Case{"NaN velocity", t, {NaN, 0, 0}}, Case{"infinite velocity", t, {INF, 1, 0}}}) {
        const SectionPoint p = MissileInterceptPoint(c.target, m, 500, c.v, false);
        EXPECT_EQ(p.x, c.target.x) << c.name;
        EXPECT_EQ(p.y, c.target.y) << c.name;
        EXPECT_EQ(p.z, c.target.z) << c.name;
    }
}

TEST_F(MissileMotionTest, GroundFollowingSettlesAtItsClearanceAndClimbsAndDropsByAtMostItsProbe) {
    struct Case {
        uint32_t kind;
        float ground, start, settled;
    };
    for (const Case& c : {Case{MISSILE_MOTION_LINE, 0, -100, -39}, Case{MISSILE_MOTION_LINE_LOW, 0, -100, -24},
                          Case{MISSILE_MOTION_LINE, -200, -300, -239}}) {
        SCOPED_TRACE(c.kind);
        ground.groundZ = c.ground;
        CMissileMotion motion({0, 0, c.start, 0}, 0, 0);
        ASSERT_TRUE(motion.LaunchAtPoint(c.kind, {5000, 0, c.start, 0}, 500, 0, 0, 0));
        for (int i = 0; i < 5; ++i)
            Step(120);
        EXPECT_NEAR(motion.GetCurrPoint().z, c.settled, 1e-3f);
        EXPECT_NEAR(motion.GetLocalVelocity().x, 500.0f, 1e-3f);
    }
    // Off a plateau the missile drops 1.42 steps at most (a step is 60 at
    // 500 a second); towards a rise it climbs 0.7 steps at most.
    ground.groundZ = -1000;
    CMissileMotion motion({0, 0, -1039, 0}, 0, 0);
    ASSERT_TRUE(motion.LaunchAtPoint(MISSILE_MOTION_LINE, {5000, 0, -1039, 0}, 500, 0, 0, 0));
    Step(120);
    ASSERT_NEAR(motion.GetNextPoint().z, -1039.0f, 1e-3f);
    // Each step computes the next point from the current one.
    ground.groundZ = 0;
    for (int i = 0; i < 3; ++i) {
        Step(120);
        EXPECT_NEAR(motion.GetNextPoint().z - motion.GetCurrPoint().z, 1.42f * 60, 1e-2f);
    }
    CMissileMotion low({0, 0, -39, 0}, 0, 0);
    ground.groundZ = 0;
    ASSERT_TRUE(low.LaunchAtPoint(MISSILE_MOTION_LINE, {5000, 0, -39, 0}, 500, 0, 0, 0));
    ground.groundZ = -50;
    Step(120);
    EXPECT_NEAR(low.GetNextPoint().z, -39.0f - 0.7f * 60, 1e-2f);
    Step(120);
    EXPECT_NEAR(low.GetNextPoint().z, -89.0f, 1e-2f);
}

}  // namespace
