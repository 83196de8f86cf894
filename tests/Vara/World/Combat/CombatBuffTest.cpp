// The buff formulas as case tables, the level step, and the geometry
// helpers against a table of rays: line of sight with its tolerance and
// blocking point, the arc over an obstacle, the ground probe, world deltas
// of platform points, and the regeneration ramp.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Vara/World/Combat/CombatBuff.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Rules/RuleConst.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace CombatBuffTests {

using namespace CombatClient;
using CombatClient::SectionPoint;  // not the collision scene's

// Inputs 0 to 7 as plain fields.
struct CFixedSource final : public IBuffSource {
    uint32_t s[8] = {};
    float vectorLength = 0.0f;
    uint32_t GetInputByte() const override { return s[0]; }
    uint32_t GetSourceLevel() const override { return s[1]; }
    uint32_t GetTargetLevel() const override { return s[2]; }
    float GetTargetVectorLength() const override { return vectorLength; }
    uint32_t GetSourceStat7() const override { return s[4]; }
    uint32_t GetSourceStat6() const override { return s[5]; }
    uint32_t GetSourceStat1() const override { return s[6]; }
    uint32_t GetActive() const override { return s[7]; }
};

struct CNoScaling final : public IBuffScaling {
    uint32_t CombatSpawnScalingQuery() const override { return 0; }
};

uint32_t s_instanceScale = 0;
uint32_t InstanceScale() { return s_instanceScale; }

class CombatBuffTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        RuleSetInstanceScaleQuery(&InstanceScale);
        s_instanceScale = 0;
        m_source.s[0] = 3;   // input byte
        m_source.s[1] = 20;  // source level
        m_source.s[2] = 15;  // target level
        m_source.vectorLength = 2.5f;
        m_source.s[4] = 100;  // source stat 7
        m_source.s[5] = 40;   // source stat 6
        m_source.s[6] = 7;    // source stat 1
    }
    void TearDown() override {
        RuleSetInstanceScaleQuery(nullptr);
        WorldContextTest::TearDown();
    }
    float Eval(uint32_t type, float b, float c1, float c2) const {
        const BuffModifier m = {type, b, c1, c2};
        return CombatBuffModifierEvaluate(&m, &m_source, &m_scaling);
    }
    CFixedSource m_source;
    CNoScaling m_scaling;
};

TEST_F(CombatBuffTest, EachFormulaCombinesItsInputsAsTheTableGives) {
    struct Case {
        uint32_t type;
        float b, c1, c2;
        float expected;
    };
    // s0 3, s1 20, s2 15, s3 2.5, s4 100, s5 40, s6 7, spawn scaling 0, v 0.
    const Case cases[] = {
        {0, 1.0f, 2.0f, 9.0f, 3 * 2.0f + 1.0f},
        {1, 1.0f, 2.0f, 0.5f, 3 * 2.0f + 1.0f + 100 * 0.5f},
        {2, 1.0f, 2.0f, 0.5f, 9 * 2.0f + 1.0f + 100 * 0.5f},
        {3, 1.0f, 2.0f, 4.0f, 3 * 2.0f + 1.0f + 2.5f * 4.0f},
        {4, 6.5f, 2.0f, 4.0f, 6.5f},
        {5, 1.0f, 2.0f, 0.25f, 20 * 2.0f + 1.0f + 40 * 0.25f},
        {6, 1.0f, 0.5f, 0.25f, 400 * 0.5f + 1.0f + 40 * 0.25f},
        {7, 3.0f, 8.0f, 1.0f, 3.0f},     // no spawn scaling: b
        {8, 1.0f, 2.0f, 0.0f, 15 * 2.0f + 1.0f},
        {9, 10.0f, -2.0f, 5.0f, 10.0f},  // a negative slope makes c2 a floor
        {9, 10.0f, 2.0f, 5.0f, 5.0f},    // a positive one makes it a cap
        {10, 1.0f, 2.0f, 10.0f, 1.0f + 2.0f},  // v 0 counts as 1: max(1, 0) steps
        {11, 1.0f, 2.0f, 3.0f, 3 * 2.0f + 1.0f + 7 * 3.0f},
        {12, 1.0f, 2.0f, 3.0f, 9 * 2.0f + 1.0f + 7 * 3.0f},
        {13, 1.0f, 0.5f, 12.0f, 1.5f},   // v 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Eval(c.type, c.b, c.c1, c.c2), c.expected) << "type " << c.type << " b " << c.b;
}

TEST_F(CombatBuffTest, TheInstanceScaleStepsAndCapsTheInstanceFormulas) {
    struct Case {
        uint32_t v;
        uint32_t type;
        float b, c1, c2;
        float expected;
    };
    const Case cases[] = {
        {25, 10, 1.0f, 2.0f, 10.0f, 1.0f + 2.0f * 2},    // 25 / 10 = 2 steps
        {9, 10, 1.0f, 2.0f, 10.0f, 1.0f + 2.0f},         // below one step: one
        {25, 10, 1.0f, 2.0f, 9.6f, 1.0f + 2.0f * 2},     // the width rounds to 10
        {25, 10, 1.0f, 2.0f, 0.2f, 1.0f + 2.0f * 25},    // a width rounding to 0 counts as 1
        {40, 13, 1.0f, 0.5f, 12.0f, 12.0f},              // min(21, 12)
        {40, 13, 1.0f, 0.5f, 30.0f, 21.0f},
        {40, 13, 1.0f, -0.5f, -30.0f, -19.0f},           // max(-19, -30)
        {0xFFFFFFFF, 13, 1.0f, 2.0f, 100.0f, 3.0f},      // -1 as signed counts as 1
    };
    for (const Case& c : cases) {
        s_instanceScale = c.v;
        EXPECT_FLOAT_EQ(Eval(c.type, c.b, c.c1, c.c2), c.expected) << "v " << c.v << " type " << c.type;
    }
    const BuffModifier step = {10, 2.0f, 3.0f, -4.0f};
    EXPECT_FLOAT_EQ(CombatBuffLevelStep(&step, -9), 2.0f + 3.0f * 2);  // -9 / -4 = 2
    EXPECT_FLOAT_EQ(CombatBuffLevelStep(&step, 9), 2.0f + 3.0f);       // -2 steps: one
}

TEST_F(CombatBuffTest, SquaresWrapAtThirtyTwoBitsAndUnknownTypesAreRefused) {
    m_source.s[0] = 70000;
    const float wrapped = static_cast<float>(static_cast<uint32_t>(70000u * 70000u));
    EXPECT_FLOAT_EQ(Eval(2, 0.0f, 1.0f, 0.0f), wrapped);
    EXPECT_FLOAT_EQ(Eval(12, 0.0f, 1.0f, 0.0f), wrapped);
    EXPECT_LT(wrapped, 70000.0f * 70000.0f);
    // Inputs convert as unsigned values.
    m_source.s[0] = 0xFFFFFFFF;
    EXPECT_FLOAT_EQ(Eval(0, 0.0f, 1.0f, 0.0f), 4294967295.0f);
    EXPECT_EQ(Eval(14, 1.0f, 1.0f, 1.0f), 0.0f);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("GetFormulaType") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- Geometry against a table of rays ----

// Each ray of the table is a segment that blocks rays which end past it;
// rays are matched by their endpoints, the first row that names them.
class CRayTable final : public ICombatWorld {
public:
    struct Row {
        SectionPoint from, to;
        bool hit;
        SectionPoint at;
    };
    bool CastRay(const SectionPoint& from, const SectionPoint& to, uint32_t mask, CombatRayHit* hit) override {
        masks.push_back(mask);
        casts.push_back(Text(from) + ">" + Text(to));
        for (const Row& row : rows)
            if (Same(row.from, from) && Same(row.to, to)) {
                if (row.hit) {
                    hit->point = row.at;
                    hit->normal[0] = 0.0f, hit->normal[1] = 0.0f, hit->normal[2] = -1.0f;
                }
                return row.hit;
            }
        return false;
    }
    bool ToWorld(const SectionPoint& p, SectionPoint* world) override {
        if (!platform)
            return false;
        *world = {p.x + 1000.0f, p.y, p.z, 0};
        return true;
    }
    float GetEyeHeight(const CAgent*) override { return eye; }
    void GetAgentVector(const CAgent*, float v[3]) override { v[0] = 3.0f, v[1] = 4.0f, v[2] = 0.0f; }

    static bool Same(const SectionPoint& a, const SectionPoint& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.section == b.section;
    }
    static std::string Text(const SectionPoint& p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
               std::to_string(static_cast<int>(p.z));
    }

    std::vector<Row> rows;
    std::vector<std::string> casts;
    std::vector<uint32_t> masks;
    float eye = 0.0f;
    bool platform = false;
};

class CombatGeometryTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        m_agent = chartest::CreateKeyframed(1, 3);
        ASSERT_NE(m_agent, nullptr);
        CombatSetWorld(&m_rays);
    }
    void TearDown() override {
        CombatSetWorld(nullptr);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static SectionPoint P(float x, float y, float z, uint32_t section = 0) { return {x, y, z, section}; }
    CRayTable m_rays;
    CAgent* m_agent = nullptr;
};

TEST_F(CombatGeometryTest, LineOfSightLooksFromTheEyeAndForgivesObstaclesNearTheTarget) {
    m_rays.eye = 50.0f;
    const SectionPoint from = P(0, 0, 0);
    const SectionPoint eye = P(0, 0, -50);
    const SectionPoint to = P(100, 0, 0);
    SectionPoint blocked;
    // Nothing in the way.
    EXPECT_TRUE(CombatHasLineOfSight(m_agent, from, to, &blocked));
    EXPECT_TRUE(std::isinf(blocked.x) && std::isinf(blocked.y) && std::isinf(blocked.z));
    EXPECT_EQ(m_rays.masks, (std::vector<uint32_t>{COMBAT_SIGHT_MASK}));
    // A hit whose squared distance is within 10 of the target's.
    const float d2 = 100.0f * 100.0f + 50.0f * 50.0f;
    const float near = std::sqrt(d2 - 9.0f) / std::sqrt(d2);
    m_rays.rows = {{eye, to, true, P(100 * near, 0, -50 + 50 * near)}};
    EXPECT_TRUE(CombatHasLineOfSight(m_agent, from, to, &blocked));
    EXPECT_TRUE(std::isinf(blocked.x));
    // A wall halfway: the target's own eye height is tried, and is blocked too.
    const SectionPoint wall = P(50, 0, -25);
    const SectionPoint toEye = P(100, 0, -50);
    m_rays.rows = {{eye, to, true, wall}, {eye, toEye, true, P(50, 0, -50)}};
    EXPECT_FALSE(CombatHasLineOfSight(m_agent, from, to, &blocked));
    EXPECT_TRUE(CRayTable::Same(blocked, wall));
    EXPECT_FALSE(CombatHasLineOfSightSimple(m_agent, from, to));
    // A low wall: the eye-height ray passes.
    m_rays.rows.pop_back();
    EXPECT_TRUE(CombatHasLineOfSight(m_agent, from, to, &blocked));
    EXPECT_TRUE(CRayTable::Same(blocked, wall));
}

TEST_F(CombatGeometryTest, TheArcGoesUpAndOverOrAcrossAndDown) {
    m_rays.eye = 0.0f;
    const SectionPoint from = P(0, 0, 0);
    const SectionPoint to = P(100, 0, 30);   // 30 below the eye
    const SectionPoint top = P(0, 0, -200);
    const SectionPoint flat = P(100, 0, 0);  // the target at the eye's height
    const SectionPoint toEye = P(100, 0, 30);
    const auto blockedDirect = [&] {
        return std::vector<CRayTable::Row>{{from, to, true, P(50, 0, 10)}, {from, toEye, true, P(50, 0, 10)}};
    };
    struct Case {
        const char* what;
        std::vector<CRayTable::Row> extra;
        bool expected;
    };
    const Case cases[] = {
        {"ceiling over the eye", {{from, top, true, P(0, 0, -100)}}, false},
        {"clear from the top", {}, true},
        {"top ray ends at the target", {{top, to, true, P(100, 0, 29.5f)}}, true},
        {"top ray blocked, across blocked", {{top, to, true, P(60, 0, -50)}, {top, flat, true, P(70, 0, -80)}}, false},
        {"top ray blocked, across and down clear", {{top, to, true, P(60, 0, -50)}}, true},
        {"down blocked short", {{top, to, true, P(60, 0, -50)}, {flat, to, true, P(100, 0, 10)}}, false},
        {"down blocked at the target", {{top, to, true, P(60, 0, -50)}, {flat, to, true, P(100, 0, 29.5f)}}, true},
    };
    for (const Case& c : cases) {
        m_rays.rows = blockedDirect();
        m_rays.rows.insert(m_rays.rows.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(CombatHasLineOfSightArc(m_agent, from, to), c.expected) << c.what;
    }
    // An unblocked direct line needs no arc.
    m_rays.rows = {{from, top, true, P(0, 0, -100)}};
    m_rays.casts.clear();
    EXPECT_TRUE(CombatHasLineOfSightArc(m_agent, from, to));
    EXPECT_EQ(m_rays.casts.size(), 1u);
}

TEST_F(CombatGeometryTest, TheGroundProbeLiftsUnderwaterGroundToTheSurface) {
    float normal[3] = {9, 9, 9};
    SectionPoint out;
    // Probe from 48 above down to the depth.
    const SectionPoint p = P(10, 20, -100, 7);
    m_rays.rows = {{P(10, 20, -148, 7), P(10, 20, 0, 7), true, P(10, 20, -90, 7)}};
    EXPECT_TRUE(CombatFindGround(&out, normal, p, 100.0f));
    EXPECT_TRUE(CRayTable::Same(out, P(10, 20, -90, 7)));
    EXPECT_EQ(normal[2], -1.0f);
    // Ground below the zero plane stands at z 0, section 0.
    m_rays.rows = {{P(10, 20, -148, 7), P(10, 20, 0, 7), true, P(10, 20, 20, 7)}};
    EXPECT_TRUE(CombatFindGround(&out, nullptr, p, 100.0f));
    EXPECT_TRUE(CRayTable::Same(out, P(10, 20, 0, 0)));
    // Nothing below: the probe from the depth above is tried, then none.
    m_rays.rows = {{P(10, 20, -200, 7), P(10, 20, -148, 7), true, P(10, 20, -160, 7)}};
    EXPECT_TRUE(CombatFindGround(&out, normal, p, 100.0f));
    EXPECT_TRUE(CRayTable::Same(out, P(10, 20, -160, 7)));
    m_rays.rows.clear();
    EXPECT_FALSE(CombatFindGround(&out, normal, p, 100.0f));
    EXPECT_TRUE(CRayTable::Same(out, p));
    EXPECT_EQ(normal[0] + normal[1] + normal[2], 0.0f);
    // A shallow probe tries once.
    m_rays.casts.clear();
    EXPECT_FALSE(CombatFindGround(&out, normal, p, 30.0f));
    EXPECT_EQ(m_rays.casts.size(), 1u);
    // A point under water is its own ground.
    m_rays.casts.clear();
    EXPECT_TRUE(CombatFindGround(&out, normal, P(1, 2, 5), 100.0f));
    EXPECT_TRUE(CRayTable::Same(out, P(1, 2, 5)));
    EXPECT_TRUE(m_rays.casts.empty());
}

TEST_F(CombatGeometryTest, WorldDeltasConvertPlatformPointsWhenTheWorldCan) {
    const SectionPoint onPlatform = P(5, 0, 0, SECTION_PLATFORM_BITS | 3);
    const SectionPoint ground = P(2, 1, 4, 0);
    float d[3];
    SectionPointWorldDelta(ground, d, onPlatform);
    EXPECT_EQ((std::vector<float>{d[0], d[1], d[2]}), (std::vector<float>{3, -1, -4}));
    m_rays.platform = true;
    SectionPointWorldDelta(ground, d, onPlatform);
    EXPECT_EQ(d[0], 1003.0f);
    // One top bit alone is a plain section.
    SectionPointWorldDelta(ground, d, P(5, 0, 0, 0x80000000));
    EXPECT_EQ(d[0], 3.0f);
    EXPECT_FLOAT_EQ(CombatAgentVectorLength(m_agent), 5.0f);
    EXPECT_EQ(CombatAgentVectorLength(nullptr), 0.0f);
}

TEST_F(CombatGeometryTest, TheRegenerationRampWaitsThenRisesOverAFifthOfTheDuration) {
    struct Case {
        float elapsed;
        float expected;
    };
    // amount 90 over 10 s: ramp 2 s, full rate 10 after the default 4 s delay.
    for (const Case& c : {Case{4.0f, 0.0f}, Case{3.0f, 0.0f}, Case{5.0f, 5.0f}, Case{6.0f, 10.0f}, Case{7.0f, 10.0f}})
        EXPECT_FLOAT_EQ(CombatRegenRamp(90.0f, 10.0f, c.elapsed), c.expected) << c.elapsed;
}

}  // namespace CombatBuffTests
