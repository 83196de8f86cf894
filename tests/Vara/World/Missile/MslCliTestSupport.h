/*
 * Supplies the fixture, the flat ground and the message builders that missile client tests share.
 * SetUp brings up the random source and the agents, writes and loads one content pack, and
 * installs the ground as the combat world; TearDown takes these down again. The builders return
 * raw message bytes, and the position made by Point is embedded by both Create and LaunchMsg. The
 * ground's height, its edge and its cast counter are plain members, so a test can change or read
 * them between steps of the agent clock.
 */
#pragma once
// The missile client under test: the world contexts with a started agent
// world (the motions' timers run on its clock, stepped by hand), skill 7
// and effect 5 in content, and a combat world whose rays hit a flat ground
// at a height the test sets.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "Core/Common/Prop.h"
#include "tests/Support/TestRandom.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Missile/MslCliContext.h"
#include "Vara/World/Missile/MslCliGeometry.h"
#include "Vara/World/Missile/MslCliMotion.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace MslTest {

constexpr uint32_t SKILL = 7;
constexpr uint32_t EFFECT = 5;
constexpr uint32_t SKILL_WITH_EFFECTS = 8;  // a projectile (slot 12) and an impact (slot 13) entry
constexpr uint32_t SKILL_BAD_EFFECTS = 9;   // a count far past its list

// Ground at z = groundZ (z grows downwards), optionally only from x = fromX
// on: a segment that crosses it hits at the crossing, normal straight up.
class CFlatGround final : public CombatClient::ICombatWorld {
public:
    float groundZ = 0.0f;
    // The default lies so far out that the ground has no edge until a test sets one.
    float fromX = -1e30f;
    // Counts misses as well as hits, so a test can tell whether a ray was cast at all.
    unsigned casts = 0;

    bool CastRay(const CombatClient::SectionPoint& from, const CombatClient::SectionPoint& to, uint32_t mask,
                 CombatClient::CombatRayHit* hit) override {
        ++casts;
        EXPECT_EQ(mask, MissileClient::MISSILE_RAY_MASK);
        // Only a segment going from at or above the ground to at or below it can hit; one rising
        // from beneath misses. A level segment lying exactly in the ground passes the first
        // condition, so the second one keeps it from dividing by zero below.
        if (!(from.z <= groundZ && to.z >= groundZ) || from.z == to.z)
            return false;
        // The share of the segment that lies before the crossing: from z = -100 to z = 300 over
        // ground at 0 it is 100 / 400 = 0.25, and x and y are taken at the same share.
        const float f = (groundZ - from.z) / (to.z - from.z);
        const float x = from.x + (to.x - from.x) * f;
        if (x < fromX)
            return false;
        if (hit) {
            // The hit takes the section of the ray's start, whatever section its end names.
            hit->point = {x, from.y + (to.y - from.y) * f, groundZ, from.section};
            hit->normal[0] = hit->normal[1] = 0.0f;
            hit->normal[2] = -1.0f;
        }
        return true;
    }
    float GetEyeHeight(const CAgent*) override { return 0.0f; }
    void GetAgentVector(const CAgent*, float v[3]) override { v[0] = v[1] = v[2] = 0.0f; }
};

class MissileTest : public WorldContextTest {
protected:
    void SetUp() override {
        // A launch on top of its target draws a random offset.
        TestRandomStartup();
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
        const uint32_t ns = pack.AddNamespace(u"Missiles", 0, CONTENT_NO_OFFSET);
        pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, SKILL, nullptr, nullptr,
                               ContentSchema::SKILL_RECORD_BYTES);
        // Both skills get the same list of two entries; only the count written at the end differs.
        for (const uint32_t id : {SKILL_WITH_EFFECTS, SKILL_BAD_EFFECTS}) {
            using namespace ContentSchema;
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, id, nullptr, nullptr, SKILL_RECORD_BYTES));
            const uint32_t entries = pack.AddBytes(2 * SKILL_EFFECT_BYTES);
            for (uint32_t i = 0; i < 2; ++i) {
                const uint32_t e = entries + i * SKILL_EFFECT_BYTES;
                // The entries name effects 5 and 6, and the pack adds an effect record for 5
                // alone.
                pack.SetU32(e + SKILL_EFFECT_DEF, EFFECT + i);
                pack.SetU32(e + SKILL_EFFECT_POINT, 0xC0FFEE);
                pack.SetU32(e + SKILL_EFFECT_POINT + 4, 0x1);
                pack.SetU32(e + SKILL_EFFECT_PLACEMENT, 3);
                pack.SetU32(e + SKILL_EFFECT_SLOT, 12 + i);
            }
            pack.SetLocalSlot(record + SKILL_EFFECTS, entries);
            pack.SetU32(record + SKILL_EFFECT_COUNT, id == SKILL_BAD_EFFECTS ? 0x10000000 : 2);
        }
        const Guid effect = MakeGuid(EFFECT);
        pack.AddStandardRecord(Content::CONTENT_TYPE_EFFECT, ns, &effect, EFFECT, 0, u"Missiles.Spark", nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        CombatClient::CombatSetWorld(&ground);
    }
    void TearDown() override {
        // The ground is a member of the fixture and dies with it, so the combat world has to let
        // go of the pointer first.
        CombatClient::CombatSetWorld(nullptr);
        // gtest runs TearDown even when an assertion has ended SetUp early, so the context is
        // checked for null. Missiles disconnect before the agents are removed.
        if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
            missiles->OnDisconnect();
        m_log.Take();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static void Step(uint32_t ms) { AgentWorldStepBy(ms, 1); }

    CFlatGround ground;
};

// The writer puts a two-byte message id in front; substr(2) cuts it off again so that the bytes
// can sit inside another message.
inline std::string Point(float x, float y, float z, uint32_t section = 0) {
    return MsgPeerWriter(0)
        .Dword(std::bit_cast<uint32_t>(x))
        .Dword(std::bit_cast<uint32_t>(y))
        .Dword(std::bit_cast<uint32_t>(z))
        .Packed(section)
        .Bytes()
        .substr(2);
}

inline std::string Create(uint32_t id, uint32_t owner, float x, float y, float z, uint8_t flags = 0,
                          uint32_t skill = SKILL) {
    return MsgPeerWriter(779).Packed(id).Packed(owner).Packed(skill).Packed(0).Raw(Point(x, y, z)).Byte(9).Byte(flags);
}

struct Launch {
    uint8_t kind = MissileClient::MISSILE_MOTION_ARC;
    uint32_t agent = 0;
    float x = 0, y = 0, z = 0;
    float speed = 500;
    uint32_t flags = 0;
    uint32_t offsetMs = 0;
    bool hasRadius = false;
    float radius = 0;
};

// The last flag byte tells the reader whether a radius follows, so it and the radius itself both
// depend on hasRadius.
inline std::string LaunchMsg(uint32_t id, const Launch& l) {
    MsgPeerWriter w(782);
    w.Packed(id).Byte(l.kind).Packed(l.offsetMs).Packed(l.agent).Raw(Point(l.x, l.y, l.z));
    w.Dword(std::bit_cast<uint32_t>(l.speed)).Packed(l.flags).Qword(0x1234).Byte(1).Byte(l.hasRadius ? 1 : 0);
    if (l.hasRadius)
        w.Dword(std::bit_cast<uint32_t>(l.radius));
    return w;
}

inline float Length(const Coord3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace MslTest
