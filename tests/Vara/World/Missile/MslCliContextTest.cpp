// The missile client over a local game connection: missiles made, launched
// (announced once, with the launch point placed first), re-launched, their
// effects and impacts told to their listeners, destroyed; straight-line
// missiles extrapolated from their launch point; and the server's bad ids,
// records and speeds dropped with the missiles as they were.

#include <string>
#include <vector>

#include "tests/Vara/World/Missile/MslCliTestSupport.h"

namespace {

using MissileClient::CMissile;
using MissileClient::CMissileMotion;
using MissileClient::MissileClientContext;
using MissileClient::MISSILE_FLAG_TRACK;
using MissileClient::MISSILE_LAUNCH_TYPE_UNSET;
using MissileClient::MISSILE_MOTION_DIRECT;
using MissileClient::MISSILE_MOTION_LINE;
using MissileClient::MISSILE_MOTION_LINE_LOW;
using MissileClient::MISSILE_MOTION_ORBIT;
using MslTest::Create;
using MslTest::Launch;
using MslTest::LaunchMsg;
using MslTest::MissileTest;

// Listens to the context and to every missile it hears of; places the
// launch point, as the missile views do, when one is set.
class CRecorder final : public MissileClient::IContextNotify, public AgentView::IAvMissileNotify, public CTestLines {
public:
    bool placeLaunchPoint = false;
    SectionPoint launchPoint{};

    void OnMissileLaunched(CMissile* m) override {
        lines.push_back("launched " + std::to_string(m->GetId()) + (m->IsLaunched() ? " flying" : " unlaunched"));
        Watch(m);
        if (placeLaunchPoint && !m->UsesCreationPoint())
            m->SetLaunchPoint(launchPoint);
    }
    void OnMissileRemoved(CMissile* m) override { lines.push_back("removed " + std::to_string(m->GetId())); }
    void OnPlayEffect(AgentView::AvEffectDef, uint32_t param, uint32_t otherMissile, uint32_t otherAgent,
                      uint64_t token) override {
        lines.push_back("effect " + std::to_string(param) + " missile " + std::to_string(otherMissile) + " agent " +
                        std::to_string(otherAgent) + " point " + std::to_string(token));
    }
    void OnEndEffect(uint32_t param) override { lines.push_back("effect end " + std::to_string(param)); }
    void OnImpact() override { lines.push_back("impact"); }
    void OnMissileDestroyed() override {
        lines.push_back("destroyed");
        // Every listener leaves while it is told; the tests watch one
        // missile at a time when one goes.
        for (CMissile* m : watched)
            m->UnregisterNotify(this);
        watched.clear();
    }
    void Watch(CMissile* m) {
        m->RegisterNotify(this);
        watched.push_back(m);
    }
    std::vector<CMissile*> watched;
};

class MissileContextTest : public MissileTest {
protected:
    void SetUp() override {
        MissileTest::SetUp();
        Missiles()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        Missiles()->OnDisconnect();
        Missiles()->RemoveNotify(&m_recorder);
        MissileTest::TearDown();
    }
    static MissileClient::CContext* Missiles() { return MissileClientContext(); }
    static std::string Missile(uint16_t msgId, uint32_t id) { return MsgPeerWriter(msgId).Packed(id); }
    static std::string EffectStart(uint32_t id, uint32_t effect, uint32_t number, uint32_t target,
                                   bool hasPoint = false) {
        MsgPeerWriter w(777);
        w.Packed(id).Packed(effect).Packed(number).Packed(target).Byte(hasPoint ? 1 : 0);
        if (hasPoint)
            w.Qword(0xABCD);
        return w;
    }
    CRecorder m_recorder;
};

TEST_F(MissileContextTest, AMissileIsAnnouncedOnceAtItsFirstLaunchHearsItsEffectsAndGoesWithItsDestroy) {
    ASSERT_TRUE(Feed(Create(3, 0, 0, 0, -50)));
    ASSERT_EQ(Missiles()->GetMissileCount(), 1u);
    CMissile* missile = Missiles()->MissileFind(3);
    ASSERT_NE(missile, nullptr);
    EXPECT_FALSE(missile->IsLaunched());
    EXPECT_EQ(missile->GetLaunchType(), MISSILE_LAUNCH_TYPE_UNSET);
    EXPECT_EQ(missile->GetMotion().GetMotionByte(), 9u);
    EXPECT_TRUE(m_recorder.Take().empty());  // made unseen
    Missiles()->Advance(0.5f);
    EXPECT_EQ(missile->GetElapsed(), 0.0f);  // not launched: no time

    Launch arc;
    arc.x = 1000;
    arc.z = -50;
    ASSERT_TRUE(Feed(LaunchMsg(3, arc)));
    // Announced before the flight was set up.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"launched 3 unlaunched"});
    EXPECT_TRUE(missile->IsLaunched());
    EXPECT_EQ(missile->GetLaunchPointName(), 0x1234u);
    EXPECT_EQ(missile->GetLaunchType(), 1u);
    Missiles()->Advance(0.25f);
    EXPECT_FLOAT_EQ(missile->GetElapsed(), 0.25f);
    SectionPoint p;
    missile->GetPosition(&p);
    EXPECT_NEAR(p.x, 125.0f, 1e-3f);
    EXPECT_NEAR(missile->GetMissileVelocity().z, -385.8f + 385.8f * 0.25f, 1e-2f);
    EXPECT_NEAR(MslTest::Length(missile->GetMissileDirection()), 1.0f, 1e-5f);
    // A step of the motion starts the elapsed time over.
    Step(480);
    EXPECT_EQ(missile->GetElapsed(), 0.0f);

    // Re-launched: no second announcement, the time starts over.
    Missiles()->Advance(0.1f);
    Launch direct;
    direct.kind = MISSILE_MOTION_DIRECT;
    direct.y = 800;
    direct.speed = 900;
    ASSERT_TRUE(Feed(LaunchMsg(3, direct)));
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(missile->GetElapsed(), 0.0f);
    EXPECT_EQ(missile->GetMotion().GetMotion(), MISSILE_MOTION_DIRECT);

    ASSERT_TRUE(Feed(EffectStart(3, MslTest::EFFECT, 2, 0, true)));
    ASSERT_TRUE(Feed(MsgPeerWriter(778).Packed(3).Packed(2)));
    ASSERT_TRUE(Feed(Missile(781, 3)));
    ASSERT_TRUE(Feed(Missile(780, 3)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"effect 2 missile 0 agent 0 point 43981", "effect end 2",
                                                           "impact", "destroyed", "removed 3"}));
    EXPECT_EQ(Missiles()->GetMissileCount(), 0u);
}

TEST_F(MissileContextTest, AMissileNeverLaunchedIsDestroyedWithoutARemovalAndTheLaunchPointIsSetOnlyBefore) {
    ASSERT_TRUE(Feed(Create(4, 0, 0, 0, 0)));
    CMissile* missile = Missiles()->MissileFind(4);
    m_recorder.Watch(missile);
    missile->SetLaunchPoint({1, 2, 3, 0});
    EXPECT_TRUE(missile->HasLaunchPoint());
    m_log.Take();
    ASSERT_TRUE(Feed(Missile(780, 4)));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"destroyed"});
    EXPECT_TRUE(m_log.Take().empty());  // the listener left in time

    // An orbit, or a missile made with flag 1, starts where it was made.
    ASSERT_TRUE(Feed(Create(5, 0, 0, 0, 0, 1)));
    EXPECT_TRUE(Missiles()->MissileFind(5)->UsesCreationPoint());
    ASSERT_TRUE(Feed(Create(6, 0, 0, 0, 0)));
    EXPECT_FALSE(Missiles()->MissileFind(6)->UsesCreationPoint());
    Launch orbit;
    orbit.kind = MISSILE_MOTION_ORBIT;
    orbit.speed = 1000;
    orbit.hasRadius = true;
    orbit.radius = 100;
    ASSERT_TRUE(Feed(LaunchMsg(6, orbit)));
    EXPECT_TRUE(Missiles()->MissileFind(6)->UsesCreationPoint());
    Missiles()->MissileFind(6)->SetLaunchPoint({9, 9, 9, 0});
    EXPECT_FALSE(Missiles()->MissileFind(6)->HasLaunchPoint());
    EXPECT_FLOAT_EQ(Missiles()->MissileFind(6)->GetMotion().GetRadius(), 100.0f);
    m_recorder.Take();

    // The connection's end destroys every missile in id order.
    Missiles()->OnDisconnect();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"destroyed", "removed 6"}));
    EXPECT_EQ(Missiles()->GetMissileCount(), 0u);
}

TEST_F(MissileContextTest, AContextThatGoesWithMissilesLeftTellsTheirListenersAsADisconnectWould) {
    CRecorder recorder;
    {
        MissileClient::CContext local;
        local.AddNotify(&recorder);
        MissileClient::MissileCreate create;
        create.missileId = 8;
        create.skillDef = &create;  // any record
        local.Create(create);
        MissileClient::MissileLaunch launch;
        launch.kind = MISSILE_MOTION_DIRECT;
        launch.targetPoint = {300, 0, 0, 0};
        launch.speed = 400;
        local.Launch(8, launch);
        ASSERT_TRUE(local.MissileFind(8)->IsLaunched());
        recorder.Take();
    }
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"destroyed", "removed 8"}));
    m_log.Take();  // the listener left in the list is reported
}

TEST_F(MissileContextTest, StraightMissilesFlyFromTheLaunchPointAlongTheLineFromWhereTheyWereMade) {
    m_recorder.placeLaunchPoint = true;
    m_recorder.launchPoint = {0, 30, -100, 0};
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t flags;
        bool clientValue;
        bool extrapolated;
    };
    const Case cases[] = {
        {"line", MISSILE_MOTION_LINE, 0, false, true},
        {"low line", MISSILE_MOTION_LINE_LOW, 0, false, true},
        {"direct without the client value", MISSILE_MOTION_DIRECT, 0, false, false},
        {"direct with the client value", MISSILE_MOTION_DIRECT, 0, true, true},
        {"tracking line", MISSILE_MOTION_LINE, MISSILE_FLAG_TRACK, true, false},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value = MsgPeerWriter(792).Raw(std::string(
            "MissileEnableExtrapolateForStraightLineProjectiles") + '\0').Packed(c.clientValue ? 1 : 0);
        Missiles()->OnConnect();
        ASSERT_TRUE(Feed(value));
        EXPECT_EQ(Missiles()->GetFlags() & MissileClient::CContext::FLAG_EXTRAPOLATE, c.clientValue ? 1u : 0u);
        ASSERT_TRUE(Feed(Create(id, 0, 0, 0, -100)));
        Launch l;
        l.kind = c.kind;
        l.x = 3000;
        l.z = -100;
        l.flags = c.flags;
        ASSERT_TRUE(Feed(LaunchMsg(id, l)));
        const CMissileMotion& motion = Missiles()->MissileFind(id)->GetMotion();
        // Every straight missile starts at its launch point.
        EXPECT_EQ(motion.GetCurrPoint().y, 30.0f);
        if (c.extrapolated) {
            // 1000 from the creation point towards the target: short of
            // it, and parallel to the creation point's line.
            EXPECT_NEAR(motion.GetTargetPoint().x, 1000.0f, 1e-2f);
            EXPECT_NEAR(motion.GetTargetPoint().y, 0.0f, 1e-3f);
        } else {
            EXPECT_NEAR(motion.GetTargetPoint().x, 3000.0f, 1e-2f);
        }
        ++id;
    }
    m_recorder.Take();
}

TEST_F(MissileContextTest, AnEffectTargetWithBit31NamesAMissileAndAnAgentIdNamesOnlyAnAgentThatIsThere) {
    ASSERT_TRUE(Feed(Create(1, 0, 0, 0, 0)));
    ASSERT_TRUE(Feed(Create(5, 0, 0, 0, 0)));
    Launch l;
    l.x = 500;
    ASSERT_TRUE(Feed(LaunchMsg(1, l)));
    ASSERT_NE(chartest::CreateKeyframed(5, 10), nullptr);
    chartest::Collect();
    m_recorder.Take();
    ASSERT_TRUE(Feed(EffectStart(1, MslTest::EFFECT, 1, 0x80000005u)));
    ASSERT_TRUE(Feed(EffectStart(1, MslTest::EFFECT, 2, 0x80000009u)));
    ASSERT_TRUE(Feed(EffectStart(1, MslTest::EFFECT, 3, 5)));
    ASSERT_TRUE(Feed(EffectStart(1, MslTest::EFFECT, 4, 9)));
    EXPECT_EQ(m_recorder.Take(),
              (std::vector<std::string>{"effect 1 missile 5 agent 0 point 0", "effect 2 missile 0 agent 0 point 0",
                                        "effect 3 missile 0 agent 5 point 0", "effect 4 missile 0 agent 0 point 0"}));
}

TEST_F(MissileContextTest, TheServersBadIdsRecordsAndSpeedsAreDroppedAndTheMissilesStayAsTheyWere) {
    ASSERT_TRUE(Feed(Create(1, 0, 0, 0, 0)));
    Launch good;
    good.x = 500;
    ASSERT_TRUE(Feed(LaunchMsg(1, good)));
    m_recorder.Take();
    Launch still = good;
    still.speed = 0;
    Launch nan = good;
    nan.speed = std::numeric_limits<float>::quiet_NaN();
    Launch kind = good;
    kind.kind = 6;
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"effect of an unknown missile", EffectStart(2, MslTest::EFFECT, 1, 0)},
        {"a missing effect record", EffectStart(1, 99, 1, 0)},
        {"effect end of an unknown missile", MsgPeerWriter(778).Packed(2).Packed(1)},
        {"a repeated id", Create(1, 0, 0, 0, 0)},
        {"a missing skill record", Create(2, 0, 0, 0, 0, 0, 98)},
        {"destroy of an unknown missile", Missile(780, 2)},
        {"impact of an unknown missile", Missile(781, 0xFFFFFFFFu)},
        {"launch of an unknown missile", LaunchMsg(2, good)},
        {"speed 0", LaunchMsg(1, still)},
        {"speed NaN", LaunchMsg(1, nan)},
        {"kind 6", LaunchMsg(1, kind)},
    };
    const SectionPoint before = Missiles()->MissileFind(1)->GetMotion().GetTargetPoint();
    for (const Case& c : cases) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(c.message)); }), 1u) << c.name;
        m_log.Take();
    }
    EXPECT_EQ(Missiles()->GetMissileCount(), 1u);
    EXPECT_EQ(Missiles()->MissileFind(1)->GetMotion().GetTargetPoint().x, before.x);
    EXPECT_EQ(Missiles()->MissileFind(1)->GetMotion().GetSpeed(), 500.0f);
    EXPECT_TRUE(m_recorder.Take().empty());
}

// The view finds a missile's projectile and impact among the skill record's
// effect entries; a record without a list, or with a count its list cannot
// hold, gives the view none.
TEST_F(MissileContextTest, AMissilesSkillCarriesTheRecordsEffectEntriesToTheView) {
    ASSERT_TRUE(Feed(Create(20, 0, 0, 0, -50, 0, MslTest::SKILL_WITH_EFFECTS)));
    ASSERT_TRUE(Feed(Create(21, 0, 0, 0, -50, 0, MslTest::SKILL)));
    ASSERT_TRUE(Feed(Create(22, 0, 0, 0, -50, 0, MslTest::SKILL_BAD_EFFECTS)));
    const AgentView::AvSkillDef* skill = Missiles()->MissileFind(20)->GetSkill();
    ASSERT_EQ(skill->entryCount, 2u);
    const AgentView::AvSkillEffectEntry* projectile =
        AgentView::AvFindEffectEntry(skill->entries, skill->entryCount, AgentView::AVMISSILE_EFFECT_KIND_PROJECTILE);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->def, MslTest::EFFECT);
    EXPECT_EQ(projectile->attachPoint, 0x100C0FFEEull);
    EXPECT_EQ(projectile->placement, 3u);
    const AgentView::AvSkillEffectEntry* impact =
        AgentView::AvFindEffectEntry(skill->entries, skill->entryCount, AgentView::AVMISSILE_EFFECT_KIND_IMPACT);
    ASSERT_NE(impact, nullptr);
    EXPECT_EQ(impact->def, MslTest::EFFECT + 1);
    for (const uint32_t id : {21u, 22u}) {
        EXPECT_EQ(Missiles()->MissileFind(id)->GetSkill()->entryCount, 0u) << id;
        EXPECT_EQ(Missiles()->MissileFind(id)->GetSkill()->entries, nullptr) << id;
    }
}

}  // namespace

// A missile's step runs from the point of its last step to the next: the
// stretch around its position that the view looks for the ground on when the
// server says it hit. At its arrival on a point of the ground that stretch
// crosses the ground there, for a direct flight and for an arc.
TEST_F(MissileContextTest, TheStepAroundAMissileThatArrivesOnTheGroundCrossesItWhereItLands) {
    struct Case {
        const char* name;
        uint8_t kind;
        float speed;
    } cases[] = {
        {"direct", MISSILE_MOTION_DIRECT, 600},
        {"arc", MissileClient::MISSILE_MOTION_ARC, 500},
    };
    uint32_t id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Feed(Create(id, 0, 0, 0, -50)));
        CMissile* missile = Missiles()->MissileFind(id);
        ASSERT_NE(missile, nullptr);
        // As the view asks.
        AgentView::IAvMissileSource* source = missile;
        EXPECT_EQ(MslTest::Length(source->GetStep()), 0.0f) << "not launched";
        Launch l;
        l.kind = c.kind;
        l.x = 300;
        l.speed = c.speed;
        ASSERT_TRUE(Feed(LaunchMsg(id, l)));
        // One step, then on to a little past the landing.
        const float flight = c.kind == MISSILE_MOTION_DIRECT ? std::sqrt(300.0f * 300.0f + 50.0f * 50.0f) / c.speed
                                                               : 300.0f / c.speed;
        Step(480);
        Missiles()->Advance(flight - 0.48f + 0.05f);
        const Coord3f s = source->GetStep();
        const Coord3f v = missile->GetVelocity();
        EXPECT_GT(MslTest::Length(s), c.speed * 0.4f);
        // Along the flight.
        EXPECT_GT((s.x * v.x + s.y * v.y + s.z * v.z) / (MslTest::Length(s) * MslTest::Length(v)), 0.9f);
        SectionPoint p;
        missile->GetPosition(&p);
        const Coord3f from{p.x - s.x / 2, p.y - s.y / 2, p.z - s.z / 2}, to{p.x + s.x / 2, p.y + s.y / 2, p.z + s.z / 2};
        ASSERT_LE(from.z, 0.0f);
        ASSERT_GE(to.z, 0.0f);
        const float f = (0.0f - from.z) / (to.z - from.z);
        // An arc bends away from its step a little.
        EXPECT_NEAR(from.x + (to.x - from.x) * f, 300.0f, 5.0f);
        ASSERT_TRUE(Feed(Missile(780, id)));
        ++id;
    }
    m_recorder.Take();
}
